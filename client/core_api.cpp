#include "client/core_api.h"

// Weak, so that a program that does not link the core library still builds; the table
// then holds null functions and every call fails.
extern "C" {
__attribute__((weak)) int RZCO_CallRZFunc(uint32_t, const void*, void**, uint32_t*);
__attribute__((weak)) int RZCO_MemoryFree(void*);
__attribute__((weak)) int RZCO_SetVersionFileUrlW(const char16_t*);
__attribute__((weak)) int RZCO_SetLocale(int);
__attribute__((weak)) int RZCO_SetLocaleAndRegion(int, int);
__attribute__((weak)) int RZCO_SetPatchOption(int);
__attribute__((weak)) int RZCO_SetUseFriendModuleOption(int);
__attribute__((weak)) int RZCO_SetUseQRTOption(int);
}

namespace {

RZCoreApi LinkedLibrary()
{
    RZCoreApi api;
    api.callRZFunc = RZCO_CallRZFunc;
    api.memoryFree = RZCO_MemoryFree;
    api.setVersionFileUrlW = RZCO_SetVersionFileUrlW;
    api.setLocale = RZCO_SetLocale;
    api.setLocaleAndRegion = RZCO_SetLocaleAndRegion;
    api.setPatchOption = RZCO_SetPatchOption;
    api.setUseFriendModuleOption = RZCO_SetUseFriendModuleOption;
    api.setUseQRTOption = RZCO_SetUseQRTOption;
    return api;
}

RZCoreApi g_api = LinkedLibrary();

} // namespace

const RZCoreApi& GetCoreApi()
{
    return g_api;
}

void SetCoreApi(const RZCoreApi* api)
{
    g_api = api ? *api : LinkedLibrary();
}
