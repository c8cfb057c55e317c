// The design screen: the form, its key loop with the blinking marker, and
// the editing of texts (line editor) and colours (colour picker).
#include "design.h"

#include <cstdint>
#include <cstring>

#include "console.h"
#include "graphics.h"
#include "keycodes.h"
#include "preview.h"
#include "scritem.h"
#include "toolkit.h"
#include "words.h"

namespace {

// The field table. Positions are absolute; they are reckoned from the form
// origin (115, 160). Text fields are TextBoxes of height 12 whose text starts
// at the box corner + (5, 3), which is where the line editor starts.
struct TextField {
    const char* label;
    int labelX, labelY;
    int boxX, boxY, boxWidth;
    int maxLength;     // characters the line editor may fill
    char* (*text)();   // the record's array, maxLength + 1 bytes
    void (*redraw)();  // the preview's redraw set for this field
};

struct ColorField {
    const char* label;
    int labelX, labelY;
    int swatchX, swatchY;      // 9 x 9 swatch, black border
    int pickerX, pickerY;      // the colour picker's corner, right of the label
    int16_t MenuSpec::*color;  // the record's colour index, 0-15
    void (*redraw)();
};

constexpr int kTextBoxHeight = 12;

const TextField kTextFields[3] = {
    {"Program Title", 115, 145, 235, 143, 273, kTitleMax, [] { return ScrItem.title; },
     RedrawAfterTitle},
    {"Author Name", 115, 166, 235, 164, 273, kAuthorMax, [] { return ScrItem.author; },
     RedrawAfterAuthor},
    {"Menu Prompt", 115, 186, 235, 184, 208, kPromptMax, [] { return ScrItem.prompt; },
     RedrawAfterPrompt},
};

const ColorField kColorFields[5] = {
    {"BackGround Color", 135, 214, 115, 214, 275, 214, &MenuSpec::backColor, RedrawAfterBackColor},
    {"Border Color", 135, 232, 115, 232, 245, 232, &MenuSpec::borderColor, RedrawAfterBorderColor},
    {"Border Text Color", 135, 253, 115, 253, 285, 253, &MenuSpec::borderTextColor,
     RedrawAfterBorderTextColor},
    {"Menu Color", 135, 271, 115, 271, 225, 271, &MenuSpec::menuColor, RedrawAfterMenuColor},
    {"Menu Text Color", 135, 289, 115, 289, 265, 289, &MenuSpec::menuTextColor,
     RedrawAfterMenuTextColor},
};

// The screen's own state, all of it: it lives from one start of ScrDesign
// to its return.
struct DesignState {
    int field;  // current field 0-7 (kTextFields, then kColorFields); 0 at start
};
DesignState g_design;

constexpr int kPanelColor = 5;      // magenta: both panels, and the marker's eraser
constexpr int kOutlineColor = 15;   // white: outlines, legend explanations, heading
constexpr int kKeyNameColor = 11;   // light cyan: legend key names and labels
constexpr char kMarker[] = "\x10";  // right-pointing triangle in code page 437

void DrawSwatchFill(const ColorField& f) {
    Win(f.swatchX, f.swatchY, 8, 8, ScrItem.*f.color);
}
void DrawSwatchOutline(const ColorField& f) {
    Box(f.swatchX, f.swatchY, 8, 8, 0);
}

void DrawPanelsLegendHeading() {
    Win(60, 110, 490, 210, kPanelColor);
    Win(60, 330, 350, 50, kPanelColor);
    Box(60, 110, 490, 210, kOutlineColor);
    Box(60, 330, 350, 50, kOutlineColor);

    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    Shadow("<Arrow Keys>", 93, 343, kKeyNameColor);
    Shadow("Move Option", 96, 358, kOutlineColor);
    Shadow("<Spacebar>", 203, 343, kKeyNameColor);
    Shadow("Change", 213, 358, kOutlineColor);
    Shadow("<Alt>+<N>", 320, 343, kKeyNameColor);
    Shadow("Proceed Next", 306, 358, kOutlineColor);

    settextstyle(GOTHIC_FONT, HORIZ_DIR, 0);
    Shadow("Main Menu Design", 195, 60, kOutlineColor);
}

// The form in words: its heading, the legend, and each field as a control,
// id = field index, its value as the field shows it. Repeats of what holds
// cost nothing (words.h), so a field is simply said again after an edit.
void SayField(int field) {
    if (field < 3) {
        const TextField& f = kTextFields[field];
        words_control(field, kWordsField, f.label, f.text());
    } else {
        const ColorField& f = kColorFields[field - 3];
        words_control(field, kWordsField, f.label, ColorWords(ScrItem.*f.color));
    }
}

// Where the marked field lies: from the marker to the text field's end, or
// to where the colour's picker opens.
void SayFieldArea(int field) {
    if (field < 3) {
        const TextField& f = kTextFields[field];
        words_area(kMarkerX, f.boxY, f.boxX + f.boxWidth, f.boxY + kTextBoxHeight);
    } else {
        const ColorField& f = kColorFields[field - 3];
        words_area(kMarkerX, f.swatchY, f.pickerX, f.swatchY + 8);
    }
}

void SayForm() {
    words_screen("Main Menu Design");
    words_say("<Arrow Keys> Move Option, <Spacebar> Change, <Alt>+<N> Proceed Next");
    for (int i = 0; i < kDesignFields; ++i) SayField(i);
}

void DrawForm() {
    InitDataStruc();
    DrawPanelsLegendHeading();
    DrawPreviewUpper();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    for (const TextField& f : kTextFields) Shadow(f.label, f.labelX, f.labelY, kKeyNameColor);
    for (const ColorField& f : kColorFields) Shadow(f.label, f.labelX, f.labelY, kKeyNameColor);
    for (const TextField& f : kTextFields)
        TextBox(f.boxX, f.boxY, f.boxWidth, kTextBoxHeight, f.text());
    for (const ColorField& f : kColorFields) DrawSwatchFill(f);
    for (const ColorField& f : kColorFields) DrawSwatchOutline(f);
    DrawPreviewLower();
    SayForm();
}

// Blinks the marker, yellow 200 ms and black 150 ms, until a key waits; a
// key already waiting means it is not drawn in either colour. Then erases it.
void BlinkMarkerUntilKey(int y) {
    while (!kbhit()) {
        setcolor(14);
        outtextxy(kMarkerX, y, kMarker);
        if (!kbhit()) delay(200);
        setcolor(0);
        outtextxy(kMarkerX, y, kMarker);
        if (!kbhit()) delay(150);
    }
    setcolor(kPanelColor);
    outtextxy(kMarkerX, y, kMarker);
}

// The line editor starts where the TextBox drew the text, so it continues
// it in place. Whatever the editor left on the field, the field is drawn
// again from the record afterwards: after Esc the screen then shows the
// text that will be generated, not the one that was typed.
void EditText(const TextField& f) {
    char edited[kReadStrMax + 1];
    char* text = f.text();
    ReadSTR(f.boxX + 5, f.boxY + 3, text, f.maxLength, edited);
    std::strncpy(text, edited, static_cast<size_t>(f.maxLength));
    text[f.maxLength] = '\0';
    TextBox(f.boxX, f.boxY, f.boxWidth, kTextBoxHeight, text);
    f.redraw();
}

// An abandoned choice (-1) changes nothing: record, swatch and preview keep
// their colour.
void EditColor(const ColorField& f) {
    const int picked = SelectColor(f.pickerX, f.pickerY);
    if (picked < 0 || picked > 15) return;
    ScrItem.*f.color = static_cast<int16_t>(picked);
    DrawSwatchFill(f);
    DrawSwatchOutline(f);
    f.redraw();
}

void EditCurrentField() {
    if (g_design.field < 3)
        EditText(kTextFields[g_design.field]);
    else
        EditColor(kColorFields[g_design.field - 3]);
    SayField(g_design.field);
}

}  // namespace

int ScrDesign() {
    g_design.field = 0;
    DrawForm();
    for (;;) {
        // An edit of the previous pass may have left the preview's style.
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
        SayFieldArea(g_design.field);
        words_focus(g_design.field);
        BlinkMarkerUntilKey(MarkerY(g_design.field));
        const int key = getch();
        if (key == kKeyExtendedFirst) {
            const int scan = getch();
            if (scan == kScanUp)
                g_design.field = (g_design.field + kDesignFields - 1) % kDesignFields;
            else if (scan == kScanDown)
                g_design.field = (g_design.field + 1) % kDesignFields;
            else if (scan == kScanAltN)
                return 1;
        } else if (key == kKeyEnter || key == kKeySpace) {
            EditCurrentField();
        } else if (key == kKeyEsc) {
            return 0;
        }
    }
}
