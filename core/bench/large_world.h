#pragma once

// A large world as world-file text, for benchmarks that need many friends: the world file
// reader's own, and those of the views that list friends (load it through the
// kRZWorldFileSetting file).

#include <cstddef>
#include <string>

// `friends` friends, fifty to a category (or in `categories` of them), a quarter of them
// online and some in games; as many guilds as categories, each friend a member of one;
// one note for every ten friends.
inline std::string LargeRZWorldText(size_t friends, size_t categories = 0)
{
    const size_t groups = categories ? categories : friends / 50 + 1;
    const auto guildSerial = [](size_t g) { return std::to_string(0x1000'0000'0000'0000 + g); };
    std::string text = "account bench 1 벤치\npassword bench\n";
    text.reserve(friends * 120);
    for (size_t g = 0; g < groups; ++g) {
        text += "category " + std::to_string(g) + " 그룹 " + std::to_string(g) + "\n";
        text += "guild " + guildSerial(g) + " 65536 1 guild" + std::to_string(g) + " 길드 " + std::to_string(g) + "\n";
    }
    for (size_t i = 0; i < friends; ++i) {
        const std::string n = std::to_string(i);
        const std::string rest = " friend" + n + " " + std::to_string(1'000'000 + i) + " " + (i % 4 ? "13" : "10")
            + (i % 16 ? " 0" : " 0x10002") + " 친구 " + n + "\n";
        text += "friend " + std::to_string(i % groups) + rest;
        text += "guildmember " + guildSerial(i % groups) + rest;
        if (i % 10 == 0)
            text += "note " + std::to_string(i / 10 + 1) + " received " + (i % 20 ? "0" : "1") + " 0 friend" + n
                + " 2025-12-" + std::to_string(1 + i % 28) + " 12:30 안녕 " + n + "\n";
    }
    return text;
}
