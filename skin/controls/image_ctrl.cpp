#include "skin/controls/image_ctrl.h"

#include "os/base/clock.h"
#include "skin/elements/element_types.h"
#include "skin/resource_manager.h"

#include <algorithm>
#include <utility>

namespace {

os::RectF ToRectF(const CSkinRect& r)
{
    return os::RectF(r.x, r.y, r.width, r.height);
}

bool Meets(const CSkinRect& a, const CSkinRect& b)
{
    return !IntersectSkinRect(a, b).IsEmpty();
}

bool Covers(const CSkinRect& outer, const CSkinRect& inner)
{
    return IntersectSkinRect(outer, inner) == inner;
}

// A stretched piece at most this large (in pixels) is kept at its size once a paint
// draws a part of it: a list's background, not a whole window's.
constexpr int64_t kMostStretchedPixels = 128 * 1024;

} // namespace

CSkinImageCtrl* FindSharedImage(std::u16string_view name)
{
    if (name.empty())
        return nullptr;
    const std::u16string terminated(name);
    auto* shared
        = dynamic_cast<CSkinImageCtrl*>(CSkinResourceManager::GetInstance()->FindSharedResource(terminated.c_str()));
    return shared && shared->GetImage() ? shared : nullptr;
}

SkinPictureResult LoadSkinPicture(
    std::u16string_view sharedName, std::u16string_view fileName, std::unique_ptr<os::Image>& out)
{
    out.reset();
    CSkinResourceManager* manager = CSkinResourceManager::GetInstance();
    if (!sharedName.empty()) {
        CSkinImageCtrl* shared = FindSharedImage(sharedName);
        if (!shared)
            return SkinPictureResult::kSharedMissing;
        out = shared->GetImage()->Clone();
        return out ? SkinPictureResult::kLoaded : SkinPictureResult::kSharedMissing;
    }
    if (fileName.empty())
        return SkinPictureResult::kNone;
    CSkinFileEntry entry;
    if (!manager->FindFile(fileName, entry))
        return SkinPictureResult::kFileMissing;
    // The package names the file, so bytes that cannot be read or are no picture we can
    // show mean a damaged package.
    out = manager->LoadPicture(fileName);
    if (!out) {
        manager->NoteDamage();
        return SkinPictureResult::kFileMissing;
    }
    return SkinPictureResult::kLoaded;
}

// ---------------------------------------------------------------------------------
// Image

CSkinImageCtrl::CSkinImageCtrl()
{
    m_typeId = kSkinTypeImage;
    m_flags |= kSkinMouseTransparent;
}

CSkinImageCtrl::~CSkinImageCtrl() = default;

int CSkinImageCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeImage)
        return 0;
    auto* image = dynamic_cast<CSkinImageElement*>(element);
    return image ? LoadImageProperties(*image) : 0;
}

int CSkinImageCtrl::LoadImageProperties(CSkinImageElement& element)
{
    CSkinImageElement* image = &element;
    if (!CSkinCtrl::LoadProperties(image))
        return 0;
    m_leftBorder = static_cast<int32_t>(image->m_leftBorder);
    m_rightBorder = static_cast<int32_t>(image->m_rightBorder);
    m_topBorder = static_cast<int32_t>(image->m_topBorder);
    m_bottomBorder = static_cast<int32_t>(image->m_bottomBorder);
    m_centerColor = image->m_centerColor;
    m_stretched.clear();
    // A shared image that is not there leaves the control blank but built; a missing
    // file means the package does not fit the templates.
    return LoadSkinPicture(image->m_sharedImage, image->m_imageFile, m_picture) == SkinPictureResult::kFileMissing ? 0
                                                                                                                   : 1;
}

void CSkinImageCtrl::OnAttach(CSkinElement* element)
{
    if (m_picture)
        AttachSized(element, m_picture->Width(), m_picture->Height());
    else
        CSkinCtrl::OnAttach(element);
}

void CSkinImageCtrl::OnDestroy()
{
    m_picture.reset();
    m_stretched.clear();
}

void CSkinImageCtrl::SetGrey(SkinTint tint)
{
    m_stretched.clear();
    if (tint == SkinTint::Grey)
        m_attributes.SetColorMatrix(os::ColorMatrix::Grey());
    else
        m_attributes.ClearColorMatrix();
}

void CSkinImageCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    if (!m_picture)
        return;
    const os::Bitmap& picture = m_picture->Current();
    const int32_t W = m_picture->Width(), H = m_picture->Height();
    const CSkinRect r = GetRect();
    const int32_t x = r.x, y = r.y, w = r.width, h = r.height;
    const int32_t L = m_leftBorder, R = m_rightBorder, T = m_topBorder, B = m_bottomBorder;

    auto piece = [&](const CSkinRect& dest, const CSkinRect& source) {
        if (!Meets(dest, clip))
            return;
        if ((dest.width != source.width || dest.height != source.height) && !Covers(clip, dest)
            && int64_t { dest.width } * dest.height <= kMostStretchedPixels) {
            graphics.DrawImage(
                Stretched(picture, dest, source), ToRectF(dest), { 0, 0, float(dest.width), float(dest.height) });
            return;
        }
        graphics.DrawImage(picture, ToRectF(dest), ToRectF(source), &m_attributes);
    };
    // One row of three pieces: left, stretched middle, right.
    auto row = [&](int32_t destY, int32_t destH, int32_t sourceY, int32_t sourceH, bool solidCentre) {
        if (!Meets({ x, destY, w, destH }, clip))
            return;
        piece({ x, destY, L, destH }, { 0, sourceY, L, sourceH });
        const CSkinRect centre { x + L, destY, w - R - L, destH };
        if (solidCentre) {
            const CSkinRect fill = IntersectSkinRect(centre, clip);
            if (!fill.IsEmpty())
                graphics.FillRectangle(os::Brush(m_centerColor), ToRectF(fill));
        } else {
            piece(centre, { L, sourceY, W - R - L, sourceH });
        }
        piece({ x + w - R, destY, R, destH }, { W - R, sourceY, R, sourceH });
    };

    if (T > 0)
        row(y, T, 0, T, false);
    if (h - T - B > 0)
        row(y + T, h - T - B, T, H - B - T, m_centerColor != 0);
    if (B > 0)
        row(y + h - B, B, H - B, B, false);
}

const os::Bitmap& CSkinImageCtrl::Stretched(const os::Bitmap& picture, const CSkinRect& dest, const CSkinRect& source)
{
    for (const StretchedPiece& kept : m_stretched)
        if (kept.source == source && kept.width == dest.width && kept.height == dest.height)
            return kept.pixels;
    // A piece of another size is not drawn again at the old one.
    std::erase_if(m_stretched, [&](const StretchedPiece& kept) { return kept.source == source; });
    StretchedPiece& made = m_stretched.emplace_back(
        StretchedPiece { source, dest.width, dest.height, os::Bitmap(dest.width, dest.height) });
    os::Graphics graphics(made.pixels);
    graphics.DrawImage(picture, { 0, 0, float(dest.width), float(dest.height) }, ToRectF(source), &m_attributes);
    return made.pixels;
}

// ---------------------------------------------------------------------------------
// Multi-frame image

CSkinAniImageCtrl::CSkinAniImageCtrl()
{
    m_typeId = kSkinTypeAniImage;
}

CSkinAniImageCtrl::~CSkinAniImageCtrl() = default;

int CSkinAniImageCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeAniImage)
        return 0;
    return LoadAniProperties(dynamic_cast<CSkinAniImageElement*>(element));
}

int CSkinAniImageCtrl::LoadAniProperties(CSkinAniImageElement* element)
{
    if (!element || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_backgroundColor = element->m_backgroundColor;
    m_keepSize = element->m_keepSize ? 1 : 0;
    // An opaque control covers everything beneath it, so it can repaint alone.
    if (os::AlphaOf(m_backgroundColor) == 0xFF)
        m_flags &= ~kSkinRepaintWindow;
    const SkinPictureResult result = LoadSkinPicture(element->m_sharedImage, element->m_imageFile, m_picture);
    if (result == SkinPictureResult::kNone)
        return 1;
    if (result != SkinPictureResult::kLoaded) {
        m_kind = kKindNone;
        return 0;
    }
    LoadPicture(element->m_sharedImage.empty() ? element->m_imageFile : element->m_sharedImage, *element);
    return 1;
}

void CSkinAniImageCtrl::LoadPicture(std::u16string_view name, const CSkinAniImageElement& element)
{
    m_hitBitmap.reset();
    // The test is on the name as the template spells it: "A.GIF" is a strip.
    if (name.find(u".gif") != std::u16string_view::npos) {
        m_kind = kKindGif;
        m_frameCount = static_cast<uint32_t>(m_picture->FrameCount());
        m_durations = m_picture->FrameDelays();
        m_durations.resize(m_frameCount, 0);
        m_frameWidth = m_picture->Width();
        m_frameHeight = m_picture->Height();
        m_picture->SelectActiveFrame(0);
    } else {
        m_kind = kKindStrip;
        m_frameCount = element.FrameCount();
        m_durations = element.m_frameDurations;
        m_frameWidth = m_picture->Width() / static_cast<int32_t>(m_frameCount ? m_frameCount : 1);
        m_frameHeight = m_picture->Height();
    }
    m_current = 0;
}

void CSkinAniImageCtrl::OnAttach(CSkinElement* element)
{
    auto* ani = dynamic_cast<CSkinAniImageElement*>(element);
    if (element && !m_keepSize)
        AttachSized(element, m_frameWidth, m_frameHeight);
    else
        CSkinCtrl::OnAttach(element);
    if (ani && ani->m_autoplay)
        PlayRange(0, m_frameCount - 1, SkinPlayback::Loop, SkinRepaint::Now);
}

void CSkinAniImageCtrl::OnDestroy()
{
    StopAnimation();
    m_picture.reset();
    m_hitBitmap.reset();
    m_kind = kKindNone;
}

uint32_t CSkinAniImageCtrl::Duration(uint32_t frame) const
{
    return frame < m_durations.size() ? m_durations[frame] : 0;
}

int32_t CSkinAniImageCtrl::FrameSourceX() const
{
    return m_kind == kKindStrip ? static_cast<int32_t>(m_current) * m_frameWidth : 0;
}

void CSkinAniImageCtrl::SelectFrame(uint32_t frame, SkinRepaint repaint)
{
    if (frame == m_current || m_kind == kKindNone)
        return;
    if (m_kind == kKindGif)
        m_picture->SelectActiveFrame(frame);
    m_current = frame;
    if (repaint == SkinRepaint::Now)
        Invalidate();
}

void CSkinAniImageCtrl::PlayRange(uint32_t first, uint32_t last, SkinPlayback playback, SkinRepaint repaint)
{
    // Frames past the last one have no duration; bounding the walk by the frame list
    // also keeps a range ending at "count - 1" of an empty picture finite.
    const uint32_t end = std::min<uint64_t>(uint64_t { last } + 1, m_durations.size());
    uint32_t total = 0;
    for (uint32_t i = first; i < end; ++i)
        total += m_durations[i];
    m_totalDuration = total;
    SelectFrame(first, repaint);
    m_startTick = os::TickCount();
    m_playback = playback;
    m_playing = 1;
    m_rangeFirst = first;
    m_rangeLast = last;
    m_current = first;
    // A looping range without duration rests on its first frame: no tick would change it,
    // so none is asked for (an idle window then wakes for nothing).
    if (total == 0 && playback == SkinPlayback::Loop) {
        if (m_timerId)
            KillTimer(std::exchange(m_timerId, 0));
    } else if (!m_timerId) {
        m_timerId = SetTimer(kAnimationTimerValue, kAnimationIntervalMs, SkinTimerKind::Repeating);
    }
    if (repaint == SkinRepaint::Now)
        Invalidate();
}

void CSkinAniImageCtrl::PlayAll(SkinPlayback playback, SkinRepaint repaint)
{
    PlayRange(0, m_frameCount - 1, playback, repaint);
}

void CSkinAniImageCtrl::StopAnimation()
{
    m_playing = 0;
    if (m_timerId) {
        KillTimer(m_timerId);
        m_timerId = 0;
    }
}

void CSkinAniImageCtrl::OnTimer(uint32_t timerId, uint32_t)
{
    if (timerId != m_timerId || !m_timerId || !m_playing)
        return;
    uint32_t elapsed = os::TickCount() - m_startTick;
    if (elapsed > m_totalDuration && m_playback == SkinPlayback::Once) {
        StopAnimation();
        return;
    }
    // A looping range without duration has nothing to step through: it rests on its
    // first frame.
    if (m_totalDuration == 0) {
        SelectFrame(m_rangeFirst, SkinRepaint::Now);
        return;
    }
    elapsed %= m_totalDuration;
    uint32_t i = m_rangeFirst;
    while (i <= m_rangeLast) {
        if (elapsed < Duration(i))
            break;
        elapsed -= Duration(i);
        ++i;
    }
    SelectFrame(i, SkinRepaint::Now);
}

void CSkinAniImageCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    if (!m_picture)
        return;
    CSkinRect r = GetRect();
    if (m_keepSize) {
        r.width = m_frameWidth;
        r.height = m_frameHeight;
    }
    const CSkinRect area = IntersectSkinRect(r, clip);
    if (area.IsEmpty())
        return;
    if (os::AlphaOf(m_backgroundColor) != 0)
        graphics.FillRectangle(os::Brush(m_backgroundColor), ToRectF(area));
    // Copied 1:1; a control larger than a frame shows the frame and nothing of its
    // neighbours.
    const CSkinRect frame = IntersectSkinRect(area, { r.x, r.y, m_frameWidth, m_frameHeight });
    if (frame.IsEmpty())
        return;
    const CSkinRect source { frame.x - r.x + FrameSourceX(), frame.y - r.y, frame.width, frame.height };
    graphics.DrawImage(m_picture->Current(), ToRectF(frame), ToRectF(source));
}

CSkinCtrl* CSkinAniImageCtrl::HitTest(int32_t x, int32_t y, uint32_t required)
{
    CSkinCtrl* found = CSkinCtrl::HitTest(x, y, required);
    if (!(m_flags & kSkinHitOpaque) || found != this)
        return found;
    if (!m_picture || m_frameWidth <= 0 || m_frameHeight <= 0)
        return this;
    if (!m_hitBitmap || m_hitFrame != m_current) {
        m_hitBitmap = std::make_unique<os::Bitmap>(m_frameWidth, m_frameHeight);
        os::Graphics graphics(*m_hitBitmap);
        graphics.DrawImage(m_picture->Current(), os::RectF(0, 0, m_frameWidth, m_frameHeight),
            os::RectF(FrameSourceX(), 0, m_frameWidth, m_frameHeight));
        m_hitFrame = m_current;
    }
    const CSkinRect r = GetRect();
    const int32_t px = x - r.x, py = y - r.y;
    if (px < 0 || py < 0 || px >= m_hitBitmap->Width() || py >= m_hitBitmap->Height())
        return this;
    return os::AlphaOf(m_hitBitmap->ColorAt(px, py)) == 0 ? nullptr : this;
}
