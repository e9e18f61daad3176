#pragma once

#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "skin/ctrl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace os {
class Image;
}

// A filled and outlined rectangle.
class CSkinRectCtrl : public CSkinCtrl {
public:
    CSkinRectCtrl();
    ~CSkinRectCtrl() override;

    // Accepts only rectangle elements (type 4).
    int LoadProperties(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;

private:
    os::Argb m_fillColor { 0 };
    os::Argb m_borderColor { 0 };
    uint32_t m_borderWidth { 0 };
};

// A horizontal progress bar with a centred text.
class CSkinProgressCtrl : public CSkinCtrl {
public:
    CSkinProgressCtrl();
    ~CSkinProgressCtrl() override;

    // Accepts only progress elements (type 29).
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;

    // Above 100 shows as 100. None of the setters repaints.
    void SetPos(uint32_t percent) { m_percent = percent > 100 ? 100 : percent; }
    uint32_t GetPos() const { return m_percent; }
    void SetText(std::u16string text) { m_text = std::move(text); }
    const std::u16string& GetText() const { return m_text; }
    void SetTextColor(os::Argb color) { m_textColor = color; }
    os::Argb GetTextColor() const { return m_textColor; }

private:
    // The picture the bar is cut from: the template's shared image, borrowed; null
    // for a plain blue bar.
    const os::Image* m_barPicture { nullptr };
    uint32_t m_percent { 50 };
    std::u16string m_text;
    os::Argb m_backColor { 0xFFFAFAFA };
    os::Argb m_borderColor { 0xFFE8E8E8 };
    os::Argb m_textColor { 0xFFAAAAAA };
    std::unique_ptr<os::Font> m_font;
    std::unique_ptr<os::StringFormat> m_format;
};
