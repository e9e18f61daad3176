#pragma once

// A hot-clip manager that loads its promotion list from a loopback server, for an audience
// of a 25-year-old man in no game.
#include "os/text/encoding.h"
#include "portal/hot_clip_manager.h"

#include <cstdint>
#include <string>

constexpr char kHotClipListPath[] = "/quil/app/QuilHotClipPromotionPanelForApp.aspx";

class LoopbackHotClips final : public CRZHotClipManager {
public:
    explicit LoopbackHotClips(std::string listUrl)
        : m_listUrl(os::Utf8ToUtf16(listUrl))
    {
    }
    ~LoopbackHotClips() override { Reset(); }

protected:
    std::u16string GetListUrl() const override { return m_listUrl; }
    RZPromotionAudience GetAudience() const override
    {
        return { 25, 2, [](uint32_t) { return false; } };
    }

private:
    std::u16string m_listUrl;
};
