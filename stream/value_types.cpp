#include "stream/value_types.h"

#include <cstring>

int RZAppendWide(char16_t* buffer, size_t capacity, const char16_t* text, size_t& position)
{
    if (!buffer || !text)
        return 0;
    const size_t length = RZWideLength(text);
    if (position >= capacity || length >= capacity - position)
        return 0;
    std::memcpy(buffer + position, text, length * sizeof(char16_t));
    buffer[position + length] = 0;
    position += length;
    return 1;
}
