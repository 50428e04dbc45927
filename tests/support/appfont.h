#pragma once

#include <QApplication>
#include <QFont>
#include <QTest>

// The font sizes the windows are tried at: the one they are drawn for and two larger ones a
// desktop may set. A data table with the column "points".
inline void addFontSizeRows()
{
    QTest::addColumn<int>("points");
    for (const int points : {9, 11, 14})
        QTest::newRow(qPrintable(QStringLiteral("%1 pt").arg(points))) << points;
}

// DejaVu Sans at the size given as the application's font while it lives; the font before
// comes back after.
class AppFont
{
public:
    explicit AppFont(int points) : m_before(QApplication::font())
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~AppFont() { QApplication::setFont(m_before); }
    AppFont(const AppFont &) = delete;
    AppFont &operator=(const AppFont &) = delete;

private:
    QFont m_before;
};
