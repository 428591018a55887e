#include "platform/widgets/CaptionFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/widgets/CaptionLabel.h"
#include "platform/widgets/CommandButton.h"
#include "platform/widgets/Controls.h"

namespace platform::CaptionFit {

namespace {

// A check box's size hint carries a little spare room beyond its text.
constexpr int kSlackPixels = 3;

// What a control remembers of its last fit: the caption, place, font and room it was fitted for,
// the font and width it had before, the font and width the fit left it with, and whether the fit
// wrapped it.
constexpr char kFittedFor[] = "captionFitFor";
constexpr char kBaseFont[] = "captionFitBase";
constexpr char kOwnFont[] = "captionFitOwn";
constexpr char kBaseWidth[] = "captionFitBaseWidth";
constexpr char kOwnWidth[] = "captionFitOwnWidth";
constexpr char kWrapped[] = "captionFitWrapped";
constexpr char kFitting[] = "captionFitRunning";

enum class Script { Blank, Latin, Katakana, Hiragana, Kanji, Open, Close, Other };

constexpr char16_t kOpening[] =
    u"([{\uFF08\uFF3B\uFF5B\uFF62\u300C\u300E\u3010\u3014\u3008\u300A\u3016\u3018";
constexpr char16_t kClosing[] =
    u")]}\uFF09\uFF3D\uFF5D\uFF63\u300D\u300F\u3011\u3015\u3009\u300B\u3017\u3019";

bool isIn(const char16_t* set, char16_t u) {
    for (; *set; ++set)
        if (*set == u) return true;
    return false;
}

Script scriptOf(QChar c) {
    const char16_t u = c.unicode();
    if (c.isSpace()) return Script::Blank;
    if (isIn(kOpening, u)) return Script::Open;
    if (isIn(kClosing, u)) return Script::Close;
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F)) return Script::Katakana;
    if (u >= 0x3040 && u <= 0x309F) return Script::Hiragana;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == 0x3005) return Script::Kanji;
    if (c.isLetterOrNumber()) return Script::Latin;
    return Script::Other;
}

// For each character, whether it lies inside a bracket group, after its opening bracket up to and
// with its closing one: no line breaks before such a character, not even at a blank. A bracket
// never closed makes no group.
std::vector<bool> insideBrackets(const QString& text) {
    std::vector<bool> inside(size_t(text.size()), false);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Script s = scriptOf(text[i]);
        if (s == Script::Open) open.push_back(i);
        if (s == Script::Close && !open.empty()) {
            std::fill(inside.begin() + open.back() + 1, inside.begin() + i + 1, true);
            open.pop_back();
        }
    }
    return inside;
}

// A line may break before c, coming after a character of the script prev: where the script
// changes, except into kana that belong to the word before (particles, endings), into closing
// marks and punctuation, and right after an opening bracket.
bool breakBefore(Script prev, Script cur) {
    if (prev == Script::Open) return false;
    if (cur == Script::Hiragana || cur == Script::Close || cur == Script::Other) return false;
    return cur != prev;
}

struct Word {
    QString blanksBefore;
    QString text;
};

std::vector<Word> words(const QString& text) {
    const std::vector<bool> inside = insideBrackets(text);
    std::vector<Word> out;
    QString blanks;
    Script prev = Script::Blank;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const Script s = scriptOf(c);
        if (!inside[size_t(i)]) {
            if (s == Script::Blank) {
                blanks += c;
                prev = Script::Blank;
                continue;
            }
            if (out.empty() || !blanks.isEmpty() || prev == Script::Blank || breakBefore(prev, s))
                out.push_back({std::exchange(blanks, QString()), QString()});
        }
        out.back().text += c;
        prev = s;
    }
    return out;
}

// A line of words as it shows: the blanks before its first word dropped.
QString joined(const std::vector<Word>& line) {
    QString out;
    for (const Word& w : line) out += (out.isEmpty() ? QString() : w.blanksBefore) + w.text;
    return out;
}

// A short note in brackets (a unit such as "(秒)") left alone on a line of its own looks
// forgotten there: it takes the word before it along, when that word is not alone on its line
// and the two fit. Short is less than a third of the line.
void keepShortNotesWithTheirWord(std::vector<std::vector<Word>>& lines, const QFontMetrics& metrics,
                                 int width) {
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<Word>& line = lines[i];
        std::vector<Word>& before = lines[i - 1];
        if (line.size() != 1 || before.size() < 2 || scriptOf(line[0].text[0]) != Script::Open) continue;
        if (3 * metrics.horizontalAdvance(line[0].text) >= width) continue;
        std::vector<Word> longer{before.back(), line[0]};
        if (metrics.horizontalAdvance(joined(longer)) > width) continue;
        before.pop_back();
        line = std::move(longer);
    }
}

// One paragraph broken into lines: as many words on a line as fit.
QStringList breakParagraph(const QString& text, const QFontMetrics& metrics, int width) {
    std::vector<std::vector<Word>> lines(1);
    for (const Word& word : words(text)) {
        std::vector<Word> longer = lines.back();
        longer.push_back(word);
        if (!lines.back().empty() && metrics.horizontalAdvance(joined(longer)) > width)
            lines.push_back({word});
        else
            lines.back() = std::move(longer);
    }
    keepShortNotesWithTheirWord(lines, metrics, width);
    QStringList out;
    for (const std::vector<Word>& line : lines) out << joined(line);
    return out;
}

bool fitted(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w) || qobject_cast<const CommandButton*>(w);
}

// The part of a command button its caption is drawn in.
QRect captionArea(const CommandButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.features = QStyleOptionButton::None;
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).adjusted(2, 0, -2, 0);
}

// A caption broken into lines for area shows whole in it: no line wider than the area; one line
// reads in a control a little lower than the font, more lines need their height.
bool linesFit(const QString& text, const QFontMetrics& metrics, const QRect& area) {
    const QStringList lines = BreakLines(text, metrics, area.width());
    for (const QString& line : lines)
        if (metrics.horizontalAdvance(line) > area.width()) return false;
    return lines.size() == 1 ||
           metrics.boundingRect(area, Qt::AlignCenter, lines.join(QLatin1Char('\n'))).height() <=
               area.height();
}

// How far w's right edge may go without reaching a visible sibling that starts to the right of
// its left edge, at its height, or its parent's edge, in its parent's coordinates.
int rightLimit(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent) return w->geometry().right();
    constexpr int kGap = 4;
    int right = parent->width() - kGap;
    const QRect r = w->geometry();
    for (const QObject* o : parent->children()) {
        auto* sibling = qobject_cast<const QWidget*>(o);
        if (!sibling || sibling == w || sibling->isHidden() || sibling->isWindow()) continue;
        const QRect s = sibling->geometry();
        if (s.left() > r.left() && s.top() < r.bottom() && s.bottom() > r.top())
            right = std::min(right, s.left() - kGap);
    }
    return right;
}

// The width w may take without leaving the room to its right.
int roomToTheRight(const QWidget* w) {
    return std::max(w->width(), rightLimit(w) - w->x());
}

// A control that cannot show its caption widens, as far as the room beside it allows, before its
// caption gets smaller.
void widen(QWidget* w) {
    const int room = roomToTheRight(w);
    while (!Fits(w) && w->width() < room) w->resize(std::min(room, w->width() + 4), w->height());
}

// What a fit depends on: the caption, the control's place and font, and whether it keeps within
// the room beside it. Room that grows fits nothing again: a layout that places the next control
// after this one would otherwise give it more room at every pass.
QString fittedFor(const QWidget* w) {
    const QRect r = w->geometry();
    const bool inItsRoom = r.right() <= rightLimit(w);
    return caption(w) + QStringLiteral("|%1,%2 %3x%4|").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()) +
           w->font().toString() + (inItsRoom ? QStringLiteral("|in") : QStringLiteral("|out"));
}

void shrink(QWidget* w, double minPoints) {
    QFont font = w->font();
    while (!Fits(w) && font.pointSizeF() - 0.5 >= minPoints) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        w->setFont(font);
    }
}

void fitNow(QWidget* w, double minPoints) {
    if (Fits(w)) return;
    auto* label = qobject_cast<QLabel*>(w);
    if (label && !label->wordWrap()) {
        // Room for more lines: wrap rather than shrink.
        label->setWordWrap(true);
        if (Fits(w)) {
            label->setProperty(kWrapped, true);
            return;
        }
        label->setWordWrap(false);
    }
    widen(w);
    shrink(w, minPoints);
    // Still too long at the smallest size: the control grows to the right rather than cut it.
    const bool wrapping = qobject_cast<CommandButton*>(w) || (label && label->wordWrap());
    if (!Fits(w) && !wrapping && !w->sizeHint().isEmpty()) w->resize(w->sizeHint().width(), w->height());
}

// The font and width a fit starts from: the ones the control had before its last fit, unless a
// font or width was set on it since (a new display font, a layout), which is then the new start.
void startAgain(QWidget* w) {
    const QVariant baseFont = w->property(kBaseFont), ownFont = w->property(kOwnFont);
    if (baseFont.isValid() && w->font() == ownFont.value<QFont>()) w->setFont(baseFont.value<QFont>());
    w->setProperty(kBaseFont, w->font());
    const QVariant baseWidth = w->property(kBaseWidth), ownWidth = w->property(kOwnWidth);
    if (baseWidth.isValid() && w->width() == ownWidth.toInt()) w->resize(baseWidth.toInt(), w->height());
    w->setProperty(kBaseWidth, w->width());
    if (w->property(kWrapped).toBool()) {
        qobject_cast<QLabel*>(w)->setWordWrap(false);
        w->setProperty(kWrapped, false);
    }
}

bool fitOnce(QWidget* w, double minPoints) {
    if (!w || !fitted(w) || w->property(kFitting).toBool()) return false;
    if (w->property(kFittedFor).toString() == fittedFor(w)) return false;
    // A control that widens while it is fitted is not fitted again for that.
    w->setProperty(kFitting, true);
    startAgain(w);
    if (!caption(w).isEmpty()) fitNow(w, minPoints);
    w->setProperty(kFitting, false);
    w->setProperty(kOwnFont, w->font());
    w->setProperty(kOwnWidth, w->width());
    w->setProperty(kFittedFor, fittedFor(w));
    return true;
}

}  // namespace

QStringList BreakLines(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines << breakParagraph(paragraph, metrics, width);
    return lines;
}

bool Fits(const QWidget* w) {
    if (!fitted(w) || caption(w).isEmpty()) return true;
    if (auto* button = qobject_cast<const CommandButton*>(w))
        return linesFit(caption(w), w->fontMetrics(), captionArea(button));
    if (auto* label = qobject_cast<const CaptionLabel*>(w); label && label->breaksLines())
        return linesFit(caption(w), w->fontMetrics(), label->textArea());
    if (auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    const int slack = qobject_cast<const QLabel*>(w) ? 0 : kSlackPixels;
    return w->sizeHint().width() <= w->width() + slack;
}

void Fit(QWidget* w, double minPoints) {
    fitOnce(w, minPoints);
}

void FitAll(QWidget* root, const QList<const QWidget*>& except, double minPoints) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (!except.contains(w)) fitOnce(w, minPoints);
}

}  // namespace platform::CaptionFit
