#include "TemplateControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <algorithm>

#include "platform/qt/IconRegistry.h"
#include "platform/qt/WindowRegistry.h"

namespace platform::qt {
namespace {

constexpr int kNaturalIconPixels = 32;
constexpr int kButtonIconPixels = 16;
constexpr int kOneLineUnits = 12;

Qt::Alignment StaticAlignment(DWORD style) {
    switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            return Qt::AlignHCenter | Qt::AlignTop;
        case SS_RIGHT:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

Qt::Alignment EditAlignment(DWORD style) {
    if (style & ES_RIGHT) return Qt::AlignRight | Qt::AlignVCenter;
    if (style & ES_CENTER) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool IsOneLine(const DialogControl& c) {
    // A static as tall as one line of the dialog font (8 units, with some room) shows its
    // text on that line: it never breaks it into a second line that is not there.
    return c.cy <= kOneLineUnits;
}

}  // namespace

TemplateControlBuilder::TemplateControlBuilder(QWidget* parent, DialogBaseUnits base)
    : parent_(parent), base_(base) {}

QSize TemplateControlBuilder::IconPixels(const DialogControl& c, const DialogBaseUnits& base) {
    if (c.cx == 0 || c.cy == 0) return {kNaturalIconPixels, kNaturalIconPixels};
    return {DluToPixelsX(c.cx, base), DluToPixelsY(c.cy, base)};
}

QWidget* TemplateControlBuilder::MakeStatic(const DialogControl& c) {
    if ((c.style & SS_TYPEMASK) == SS_ICON) {
        auto* label = new QLabel(parent_);
        const QSize size = IconPixels(c, base_);
        label->setPixmap(IconFor(c.iconId).pixmap(size));
        label->setFixedSize(size);
        label->setProperty(kIconProperty, c.iconId);
        return label;
    }
    if ((c.style & SS_TYPEMASK) == SS_ETCHEDHORZ) {
        auto* line = new QFrame(parent_);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        // As tall as its rows of the grid, two pixels at least, so the etching shows.
        line->setFixedHeight(
            std::max(2, DluToPixelsY(c.y + c.cy, base_) - DluToPixelsY(c.y, base_)));
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return line;
    }
    if ((c.style & SS_TYPEMASK) == SS_GRAYFRAME) {
        // A frame only; what lies inside is the dialog's own painting.
        auto* frame = new QFrame(parent_);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return frame;
    }
    // SS_BITMAP: an empty label the program gives its picture.
    auto* label = new QLabel(QString::fromStdString(c.text), parent_);
    label->setWordWrap((c.style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP && !IsOneLine(c));
    label->setAlignment(StaticAlignment(c.style));
    if (label->wordWrap()) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget* TemplateControlBuilder::MakeButton(const DialogControl& c) {
    const QString text = QString::fromStdString(c.text);
    const DWORD kind = c.style & BS_TYPEMASK;
    // Buttons fill their place and grow to their text: never narrower than the template,
    // never cutting a word.
    const QSizePolicy fill(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX) {
        auto* box = new QCheckBox(text, parent_);
        box->setSizePolicy(fill);
        return box;
    }
    if (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON) {
        auto* radio = new QRadioButton(text, parent_);
        radio->setSizePolicy(fill);
        if (radioGroup_ == nullptr) {
            radioGroup_ = new QButtonGroup(parent_);
            radioGroup_->setExclusive(true);
        }
        radioGroup_->addButton(radio, c.id);
        return radio;
    }
    auto* button = new QPushButton(text, parent_);
    button->setAutoDefault(false);
    if (c.style & BS_ICON) {
        button->setText(QString());
        button->setIcon(IconFor(c.iconId));
        button->setIconSize(QSize(kButtonIconPixels, kButtonIconPixels));
    }
    button->setProperty(kIconProperty, c.iconId);
    button->setSizePolicy(fill);
    return button;
}

QWidget* TemplateControlBuilder::MakeTimePicker(const DialogControl& c) {
    auto* picker = new QTimeEdit(parent_);
    // Time only, with a spinner; a picker always holds a value.
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    picker->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    picker->setCalendarPopup(false);
    picker->setAlignment((c.style & DTS_RIGHTALIGN) ? (Qt::AlignRight | Qt::AlignVCenter)
                                                    : (Qt::AlignLeft | Qt::AlignVCenter));
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return picker;
}

QWidget* TemplateControlBuilder::Add(const DialogControl& c) {
    if (first_ || (c.style & WS_GROUP)) radioGroup_ = nullptr;
    first_ = false;
    QWidget* widget = nullptr;
    switch (c.windowClass) {
        case DialogControlClass::Static:
            widget = MakeStatic(c);
            break;
        case DialogControlClass::Edit: {
            auto* edit = new QLineEdit(QString::fromStdString(c.text), parent_);
            if (c.style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
            edit->setFrame((c.style & WS_BORDER) || (c.exStyle & WS_EX_CLIENTEDGE));
            edit->setReadOnly(c.style & ES_READONLY);
            edit->setAlignment(EditAlignment(c.style));
            // As wide as the template says: the text scrolls in it.
            edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            widget = edit;
            break;
        }
        case DialogControlClass::Button:
            widget = MakeButton(c);
            break;
        case DialogControlClass::ComboBox: {
            auto* combo = new QComboBox(parent_);
            const DWORD kind = c.style & 0x3;
            combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
            combo->setInsertPolicy((c.style & CBS_SORT) ? QComboBox::InsertAlphabetically
                                                        : QComboBox::InsertAtBottom);
            if (combo->isEditable()) combo->setEditText(QString::fromStdString(c.text));
            // The template's height covers the drop-down list; the field is as tall as it
            // needs to be, and as wide as the template says.
            combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            widget = combo;
            break;
        }
        case DialogControlClass::DateTimePicker:
            widget = MakeTimePicker(c);
            break;
    }
    widget->setEnabled(!(c.style & WS_DISABLED));
    const bool tabStop = (c.style & WS_TABSTOP) != 0;
    if (c.windowClass != DialogControlClass::Static) {
        widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (tabStop && firstTabStopId_ == 0 && !(c.style & WS_DISABLED)) firstTabStopId_ = c.id;
    }
    HwndFor(widget);
    return widget;
}

}  // namespace platform::qt
