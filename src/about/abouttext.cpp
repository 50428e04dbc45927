/*
 * Builds the About box's notice text and breaks it into display lines. The paragraphs are joined
 * with blank CR LF lines, the text is split again at each CR LF, and each piece is wrapped with
 * QTextLayout to the given width, with trailing spaces dropped. It also formats the dotted version
 * label.
 */
#include "abouttext.h"

#include <QTextLayout>
#include <QTextOption>

namespace {

const QString lineBreak = QStringLiteral("\r\n");

// The three trailing empty entries, once joined and split again, become six empty lines after the
// last paragraph plus the final empty element, so the text ends in a blank stretch.
QStringList noticeParagraphs()
{
    return {
        QStringLiteral("Harbelin Folvex, one-way file synchronization. Copyright \u00a9 2026 Harbelin. "
                       "Written and maintained by Harbelin. All rights reserved."),
        QStringLiteral("Portions of this program Copyright \u00a9 The Qt Company Ltd. and other "
                       "contributors, used under the terms of the GNU Lesser General Public License, "
                       "version 3."),
        QStringLiteral("Warning: this computer program is protected by copyright law and international "
                       "treaties. Unauthorized reproduction or distribution of this program, or of any "
                       "portion of it, will be prosecuted to the maximum extent possible under the law."),
        QStringLiteral("You may not reverse engineer, decompile or disassemble this program, or reduce it "
                       "to a human-readable form; nor may you modify, translate, lend, rent or resell "
                       "it, or create derived works based upon it, except as the licences of the "
                       "components named above allow for those components."),
        QStringLiteral("DISCLAIMER OF WARRANTY - This program is provided \"as is\", without warranty of "
                       "any kind, either expressed or implied, including but not limited to the "
                       "implied warranties of merchantability and fitness for a particular purpose. "
                       "The entire risk as to the results and performance of the program is assumed by "
                       "you. Keep independent copies of the files that matter to you."),
        QStringLiteral("LIMITATION OF LIABILITY - In no event shall Harbelin be liable to you for any "
                       "damages, including any loss of data, lost profits, or other incidental or "
                       "consequential damages arising out of the use of, or the inability to use, this "
                       "program, even if Harbelin has been advised of the possibility of such damages."),
        QString(),
        QString(),
        QString(),
    };
}

void appendWrappedLine(QStringList &lines, const QString &line, const QFont &font, int width)
{
    // An empty hard line still takes one display line, which keeps the blank lines between
    // paragraphs.
    if (line.isEmpty()) {
        lines.append(QString());
        return;
    }
    QTextLayout layout(line, font);
    QTextOption option;
    // Wraps at spaces where it can, and inside a word only when that word alone is wider than the
    // width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each new line gets the full width before its text is read. The loop ends when no text is
    // left, so a non-empty line always gives at least one piece.
    for (QTextLine textLine = layout.createLine(); textLine.isValid(); textLine = layout.createLine()) {
        textLine.setLineWidth(width);
        // The spaces at a soft break belong to no line: they would push a centred line aside.
        QString piece = line.mid(textLine.textStart(), textLine.textLength());
        while (piece.endsWith(u' '))
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
}

} // namespace

QString aboutNoticeText()
{
    return noticeParagraphs().join(lineBreak + lineBreak) + lineBreak;
}

QStringList breakIntoDisplayLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    // Only the pair CR LF splits, so a lone LF stays inside its line; an empty text gives a single
    // empty line.
    const QStringList hardLines = text.split(lineBreak);
    for (const QString &line : hardLines)
        appendWrappedLine(lines, line, font, width);
    return lines;
}

QString versionLabelText(int major, int minor, int revision)
{
    // The widths are minimums: 2, 5, 31 gives "2.05.0031", and a revision of 12345 keeps all five
    // digits.
    return QStringLiteral("%1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'));
}
