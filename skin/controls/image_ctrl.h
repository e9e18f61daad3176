#pragma once

#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "skin/ctrl.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CSkinImageElement;

// How a control came by the picture its element names.
enum class SkinPictureResult {
    kNone, // the element names no picture
    kLoaded,
    kSharedMissing, // no such shared image control, or one without a picture
    kFileMissing, // not in the package, or not a picture we can read
};

// The picture an element names: a copy of the shared image control's picture when
// `sharedName` is not empty, else the embedded file `fileName` when that is not empty.
SkinPictureResult LoadSkinPicture(
    std::u16string_view sharedName, std::u16string_view fileName, std::unique_ptr<os::Image>& out);

class CSkinImageCtrl;

// The image control of "share_resource" of that name when it holds a picture; null
// otherwise (also for an empty name). The shared resources never change after loading,
// so controls that draw a shared picture as it is borrow it from here instead of
// copying it.
CSkinImageCtrl* FindSharedImage(std::u16string_view name);

// One picture stretched over the control as a nine-piece frame: corners unscaled,
// edges and centre stretched; the centre may be a solid colour instead.
class CSkinImageCtrl : public CSkinCtrl {
public:
    CSkinImageCtrl();
    ~CSkinImageCtrl() override;

    int LoadProperties(CSkinElement* element) override;
    // With a picture, the control takes the picture's size in place of the template's.
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;

    // The picture itself, not a copy; null when there is none.
    os::Image* GetImage() const { return m_picture.get(); }
    // Greyed drawing from the next paint on.
    void SetGrey(SkinTint tint);
    int32_t GetTopBorder() const { return m_topBorder; }
    int32_t GetBottomBorder() const { return m_bottomBorder; }

protected:
    // The image fields and picture of an element of the image class or one derived from
    // it, whatever its type id says.
    int LoadImageProperties(CSkinImageElement& element);

    // The nine-piece borders of the picture.
    int32_t m_leftBorder { 0 };
    int32_t m_rightBorder { 0 };
    int32_t m_topBorder { 0 };
    int32_t m_bottomBorder { 0 };

private:
    // A stretched piece as it shows at its size, for the paints that draw only a part of
    // it (a row of a list over a stretched background): copied pixel for pixel from here,
    // the piece is not scaled again for each of them.
    struct StretchedPiece {
        CSkinRect source;
        int32_t width { 0 };
        int32_t height { 0 };
        os::Bitmap pixels;
    };
    const os::Bitmap& Stretched(const os::Bitmap& picture, const CSkinRect& dest, const CSkinRect& source);

    std::unique_ptr<os::Image> m_picture;
    os::ImageAttributes m_attributes;
    uint32_t m_centerColor { 0xFF000000 };
    // Made by the first paint of a part of each piece; forgotten with the picture or its tint.
    std::vector<StretchedPiece> m_stretched;
};

class CSkinAniImageElement;

// A range of frames plays once and rests on its last frame, or starts over.
enum class SkinPlayback { Once, Loop };

// One frame of a multi-frame picture: an animated GIF, or a strip of equal frames side
// by side. Ranges of frames play on a control timer and follow the clock, not the
// number of ticks.
class CSkinAniImageCtrl : public CSkinCtrl {
public:
    enum PictureKind : int { kKindNone = 0, kKindGif = 1, kKindStrip = 2 };
    static constexpr uint32_t kAnimationTimerValue = 100;
    static constexpr uint32_t kAnimationIntervalMs = 50;

    CSkinAniImageCtrl();
    ~CSkinAniImageCtrl() override;

    // With flag 0x20, a point on a fully transparent pixel of the current frame passes
    // through to what lies below.
    CSkinCtrl* HitTest(int32_t x, int32_t y, uint32_t required) override;
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;

    void SelectFrame(uint32_t frame, SkinRepaint repaint);
    void PlayRange(uint32_t first, uint32_t last, SkinPlayback playback, SkinRepaint repaint);
    void PlayAll(SkinPlayback playback, SkinRepaint repaint);
    void StopAnimation();

    int GetKind() const { return m_kind; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    uint32_t GetCurrentFrame() const { return m_current; }
    int32_t GetFrameWidth() const { return m_frameWidth; }
    int32_t GetFrameHeight() const { return m_frameHeight; }
    int IsPlaying() const { return m_playing; }

protected:
    // The settings and picture of a multi-frame element of any class derived from it.
    int LoadAniProperties(CSkinAniImageElement* element);

private:
    void LoadPicture(std::u16string_view name, const CSkinAniImageElement& element);
    uint32_t Duration(uint32_t frame) const;
    // The current frame's position in the picture's current bitmap.
    int32_t FrameSourceX() const;

    int m_kind { kKindNone };
    std::unique_ptr<os::Image> m_picture;
    uint32_t m_backgroundColor { 0xFF000000 };
    std::unique_ptr<os::Bitmap> m_hitBitmap;
    uint32_t m_hitFrame { 0 };
    uint32_t m_frameCount { 0 };
    std::vector<uint32_t> m_durations;
    int32_t m_frameWidth { 0 };
    int32_t m_frameHeight { 0 };
    int m_keepSize { 0 };
    int m_playing { 0 };
    SkinPlayback m_playback { SkinPlayback::Once };
    uint32_t m_timerId { 0 };
    uint32_t m_totalDuration { 0 };
    uint32_t m_rangeFirst { 0 };
    uint32_t m_rangeLast { 0 };
    uint32_t m_current { 0 };
    uint32_t m_startTick { 0 };
};
