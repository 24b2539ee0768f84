#pragma once
// ColorTxt: a text node with inline colour markup and line wrapping.
//
// Markup: a sequence of "[text:r g b]" elements; text outside brackets is dropped. Each element
// becomes one or more labels (system font "Helvetica", size 30, tinted with its colour). With a
// maximum line length (in width units: 1 for a one-byte UTF-8 character, 2 for any other) the
// text wraps; a line feed starts a new line. Lines are stacked with the first on top; the labels
// of a line share their bottom edge. Colour and opacity cascade to the labels.
//
// Ownership: the labels are children; each setShowTxt() replaces them all.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

#include <string>
#include <vector>

namespace engine {
class Label;
}

class ColorTxt : public engine::Node {
public:
    static ColorTxt* create();

    void setShowTxt(const std::string& markup);
    // 0 means no wrapping; 1 is reported (it cannot hold a wide character) and stored all the same.
    void setMaxLineLength(unsigned int length);
    unsigned int getMaxLineLength() const { return m_iMaxLineLength; }

    const std::string& getFontName() const { return m_kFontName; }
    float getFontSize() const { return m_fFontSize; }

    bool init() override;

private:
    using Line = std::vector<engine::RefPtr<engine::Label>>;

    void insertElement(const std::string& text, const engine::Color3B& colour);
    void emitLabel(const std::string& text, const engine::Color3B& colour);
    void newLine() { m_kLines.emplace_back(); }
    void reloadData();

    float m_fVerticalSpacing { 0.0f };
    unsigned int m_iLineLength { 0 };
    unsigned int m_iMaxLineLength { 0 };
    std::string m_kFontName { "Helvetica" };
    float m_fFontSize { 30.0f };
    std::vector<Line> m_kLines;
};
