#pragma once

#include <cstdint>

// The functions the messenger core library exports, as its callers declare them.
extern "C" {
int RZCO_CallRZFunc(uint32_t code, const void* request, void** reply, uint32_t* replyLength);
int RZCO_MemoryFree(void* block);
int RZCO_SetVersionFileUrlW(const char16_t* url);
int RZCO_SetLocale(int locale);
int RZCO_SetLocaleAndRegion(int locale, int region);
int RZCO_SetPatchOption(int value);
int RZCO_SetUseFriendModuleOption(int value);
int RZCO_SetUseQRTOption(int value);
}
