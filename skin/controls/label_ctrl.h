#pragma once

#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "skin/ctrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Template values of text controls: an alignment or trimming value out of range
// gives near alignment or character trimming; a font is the face (cut as a template
// buffer cuts it) at a pixel size, with the template's style bits.
os::StringAlignment SkinStringAlignment(uint32_t value);
os::StringTrimming SkinStringTrimming(uint32_t value);
os::Font SkinTemplateFont(std::u16string_view face, uint32_t pixelSize, uint32_t style);

// One text drawn with a font, brush and layout format inside the control's rectangle,
// optionally on a filled background and inset from the edges.
class CSkinTextCtrl : public CSkinCtrl {
public:
    CSkinTextCtrl();
    ~CSkinTextCtrl() override;

    // Accepts only text elements (type 12).
    int LoadProperties(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;

    // A null text clears it.
    void SetText(const char16_t* text, SkinRepaint repaint);
    void GetText(std::u16string& out) const { out = m_text; }
    const os::Font& GetFont() const { return *m_font; }
    void SetFont(const os::Font& font) { m_font = std::make_unique<os::Font>(font); }
    void SetFontStyle(int style) { m_font = std::make_unique<os::Font>(m_font->WithStyle(style)); }
    const os::StringFormat& GetStringFormat() const { return *m_format; }
    void SetStringFormat(const os::StringFormat& format) { m_format = std::make_unique<os::StringFormat>(format); }
    void SetBrush(const os::Brush& brush) { m_brush = std::make_unique<os::Brush>(brush); }
    void SetBackColor(os::Argb color) { m_backColor = color; }
    os::Argb GetBackColor() const { return m_backColor; }
    void SetInset(int32_t x, int32_t y)
    {
        m_insetX = x;
        m_insetY = y;
    }
    // The size of the text laid out at most `maxWidth` pixels wide (0: 1000), in whole
    // pixels. Does not repaint.
    void MeasureText(int32_t& width, int32_t& height, int32_t maxWidth) const;

protected:
    // Reads a text element's fields, whatever the element's type id says.
    int LoadTextElement(CSkinElement* element);
    // The rectangle the text is laid out in, after filling the background.
    os::RectF DrawBackground(os::Graphics& graphics) const;
    void DrawText(os::Graphics& graphics, const os::RectF& layout, const os::Brush& brush) const;
    const os::Brush& GetBrush() const { return *m_brush; }

private:
    std::u16string m_text;
    // Owned pieces; OnDestroy lets them go early, so the drawing code tolerates null.
    std::unique_ptr<os::StringFormat> m_format;
    std::unique_ptr<os::Font> m_font;
    std::unique_ptr<os::Brush> m_brush;
    os::Argb m_backColor { 0x00FFFFFF };
    int32_t m_insetX { 0 };
    int32_t m_insetY { 0 };
};

// A text that behaves like a hyperlink: underlined under the mouse, shifted by a pixel
// while pressed, drawn in the disabled colour when disabled; a click notifies
// kSkinNotifyClicked.
class CSkinLinkCtrl : public CSkinTextCtrl {
public:
    enum State : int32_t { kDisabled = 0, kNormal = 1, kHover = 2, kPressed = 3 };

    CSkinLinkCtrl();
    ~CSkinLinkCtrl() override;

    // Accepts only link elements (type 15), read as text elements.
    int LoadProperties(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;

    // 0 disables the link, anything else enables it.
    void SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    void SetDisabledColor(uint8_t red, uint8_t green, uint8_t blue);
    os::Argb GetDisabledColor() const { return m_disabledColor; }

private:
    void ChangeState(int32_t state);

    int32_t m_state { kNormal };
    os::Argb m_disabledColor { 0xFFA1A192 };
};
