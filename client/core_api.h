#pragma once

#include "core/exports.h"

#include <cstdint>

// The core's exports behind one table, so that tests can put a scripted core in its
// place. A missing function counts as a failed call.
struct RZCoreApi {
    int (*callRZFunc)(uint32_t code, const void* request, void** reply, uint32_t* replyLength) { nullptr };
    int (*memoryFree)(void* block) { nullptr };
    int (*setVersionFileUrlW)(const char16_t* url) { nullptr };
    int (*setLocale)(int locale) { nullptr };
    int (*setLocaleAndRegion)(int locale, int region) { nullptr };
    int (*setPatchOption)(int value) { nullptr };
    int (*setUseFriendModuleOption)(int value) { nullptr };
    int (*setUseQRTOption)(int value) { nullptr };
};

// The table in use: the linked core library's exports unless replaced.
const RZCoreApi& GetCoreApi();
// Replaces the table (null restores the linked library). Not for use while calls run.
void SetCoreApi(const RZCoreApi* api);
