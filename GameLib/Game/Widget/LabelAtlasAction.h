#pragma once
// LabelAtlasAction: a number label drawn from a character-map image that counts to new values
// and pops the digits that change.
//
// Every text change goes through setString(), which maps "-" to "=" and "+" to ">" (the atlas
// cells standing for the sign) and, while counting is on, pops each changed digit at positions
// 0 to 19 with a short-lived copy of its glyph (at most once per 0.15 s and more per position).
// setStringAction(n) counts from the current value to n over 2 s when the label can be seen,
// pops every digit, and after another second shows the plain value (or its short form) without
// the mapping.
//
// Short form (getShortGoldValue): four to eight digits show as ten-thousands with ":" for the
// unit, more as hundred-millions with ";"; "." is the decimal point and "<0" a whole number.
// Computed in 64 bits, so every value of the type has a short form.

#include "engine/nodes/LabelAtlas.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class LabelAtlasAction : public engine::LabelAtlas {
public:
    // Null when the atlas image cannot be loaded or a cell size is not positive.
    static LabelAtlasAction* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);

    // The label's text setter (see above).
    void setString(const std::string& text);
    void set_string(std::string_view text) override { setString(std::string(text)); }

    void setStringAction(int iValue);
    int getValue() const { return m_iValue; }

    void setIsAction(bool bAction) { m_bAction = bAction; }
    bool getIsAction() const { return m_bAction; }
    void setIsInShaortTxt(bool bShort) { m_bInShortTxt = bShort; }
    bool getIsInShaortTxt() const { return m_bInShortTxt; }

    // Pops every character of the current text at full strength.
    void EndAction();
    // Shows the current value plainly (or in short form), without mapping or pops.
    void InShortTxt();
    static std::string getShortGoldValue(std::int64_t iValue);
    // Pops the glyph `iGlyph` at character position `iPos` of a text of `iLength` characters.
    void OnEffect(int iPos, int iGlyph, int iLength, float fStrength);

    static constexpr int EffectPositions = 20;

    LabelAtlasAction();

private:
    int m_iValue { 0 };
    bool m_bAction { true };
    bool m_bInShortTxt { false };
    std::array<float, EffectPositions> m_fEffectTime {};
};
