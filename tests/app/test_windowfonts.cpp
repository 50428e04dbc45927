/*
 * Builds each application window from a named factory, shows it at one desktop font size and
 * inspects its widgets for any text that cannot be read whole. windowMakers maps a name to a
 * lambda that builds the window already on one page or filled with sample content. noTextIsCutOff
 * runs every name at 8 to 14 points and hands the window to clippedTexts, which gathers one
 * message per problem using showsText, neededSize and describe. init fills gSyncSets with two sets
 * under a fresh TempConfig, and cleanup restores the application font, so every row starts from
 * the same state. A separate test pins the designed sizes of the main and settings windows.
 */
#include "darkpalette.h"
#include "form1.h"
#include "formabout.h"
#include "formadvsettings.h"
#include "formnewset.h"
#include "formrestore.h"
#include "formsetfilters.h"
#include "formsettings.h"
#include "globals.h"
#include "tempconfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

// The windows as the user meets them, each showing the page asked for.
QMap<QString, WindowMaker> windowMakers()
{
    // Each maker returns a new window in a unique_ptr, so every row owns a fresh instance and
    // destroys it when the row ends.
    QMap<QString, WindowMaker> makers;
    makers.insert(QStringLiteral("main window"), [] {
        Form1Options options;
        // The tray is reported as unavailable, so the main window is built the same way on every
        // test machine.
        options.trayAvailable = [] { return false; };
        return std::make_unique<Form1>(options);
    });
    const QStringList settingsPages{"main", "sets", "revisions", "filters", "timing", "warnings"};
    for (int page = 0; page < settingsPages.size(); ++page) {
        // page is captured by value, so each lambda keeps its own index; "settings timing" opens
        // tab 4 because the names follow the tab order.
        makers.insert(QStringLiteral("settings ") + settingsPages.at(page), [page] {
            auto dialog = std::make_unique<formSettings>();
            // This requires a QTabWidget child named TabStrip1. Switching the page matters because
            // clippedTexts skips widgets on hidden tab pages.
            dialog->findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(page);
            return dialog;
        });
    }
    const QStringList advancedPages{"startup", "quicksync", "log"};
    for (int page = 0; page < advancedPages.size(); ++page) {
        makers.insert(QStringLiteral("advanced ") + advancedPages.at(page), [page] {
            auto dialog = std::make_unique<formAdvSettings>();
            // In the advanced dialog TabStrip1 is looked up as a QTabBar, not a QTabWidget as in
            // the settings dialog.
            dialog->findChild<QTabBar *>(QStringLiteral("TabStrip1"))->setCurrentIndex(page);
            return dialog;
        });
    }
    makers.insert(QStringLiteral("set editor"), [] {
        auto editor = std::make_unique<formNewSet>();
        editor->setHeader(QStringLiteral("New Synchronization Set"),
                          QStringLiteral("Defines a new synchronization set."),
                          QStringLiteral(":/icons/set-new.svg"));
        // Realistic paths of about thirty characters give the editor's fields and labels ordinary
        // text lengths to lay out.
        editor->setPaths(QStringLiteral("/home/user/Documents/reports/"),
                         QStringLiteral("/media/backup/reports/"));
        return editor;
    });
    makers.insert(QStringLiteral("filter editor"), [] {
        auto editor = std::make_unique<formSetFilters>();
        editor->setHeader(QStringLiteral("Set Inclusion Filters"),
                          QStringLiteral("Set inclusion filters for this synchronization set."),
                          QStringLiteral(":/icons/filter-include.svg"));
        editor->setSetInformation(QStringLiteral("/home/user/Documents/reports/"),
                                  QStringLiteral("/media/backup/reports/"));
        editor->setFiltersCaption(QStringLiteral("Inclusion Filters"));
        // Two filters give the filter list rows whose text can be checked.
        editor->addFilters({QStringLiteral("*.txt"), QStringLiteral("*.doc")});
        return editor;
    });
    makers.insert(QStringLiteral("about box"), [] { return std::make_unique<formAbout>(); });
    makers.insert(QStringLiteral("restore window"), [] { return std::make_unique<formRestore>(); });
    return makers;
}

QString describe(const QWidget *widget)
{
    // Produces text such as btnOK "OK" (QPushButton) for failure messages. Label text is cut to 40
    // characters so long notices do not swamp the report.
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text().left(40);
    else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        text = group->title();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(widget->objectName(), text, QString::fromLatin1(widget->metaObject()->className()));
}

bool showsText(const QWidget *widget)
{
    // The About box's notices scroll through the black area: they lie beyond it on purpose.
    if (widget->objectName() == QLatin1String("lblAbout"))
        return false;
    // A label counts only if it has text and shows no picture; an empty or picture-only label is
    // skipped.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() && label->pixmap().isNull();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return !button->text().isEmpty();
    // A frame without a caption of its own (its title is a control laid over its edge) has no text.
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return !group->title().isEmpty();
    // Any other widget counts only if it is a combo box; the pointer converts to true when the
    // cast succeeds.
    return qobject_cast<const QComboBox *>(widget);
}

// The room a control needs to show all of its text.
QSize neededSize(const QWidget *widget)
{
    // A word-wrapped label may be any width, so only the height its text needs at the current
    // width is checked; a width of 0 can never fail.
    if (const auto *label = qobject_cast<const QLabel *>(widget); label && label->wordWrap())
        return {0, label->heightForWidth(label->width())};
    // For a group box only the title's pixel width is checked; the height of 0 can never fail.
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return {group->fontMetrics().horizontalAdvance(group->title()), 0};
    // Other widgets are held to their size hint: a button hinted at 75x23 but shown at 70x23 is
    // reported.
    return widget->sizeHint();
}

// Every way the window cuts off a text: a control smaller than its text, a control that
// reaches out of its parent, two texts over each other, tabs hidden behind scroll arrows.
QStringList clippedTexts(QWidget *window)
{
    QStringList clipped;
    QList<QWidget *> texts;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // isVisibleTo drops widgets under a hidden ancestor, such as an unselected tab page. The
        // window() test drops children that are separate top-level windows.
        if (!widget->isVisibleTo(window) || widget->window() != window)
            continue;
        if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            // With no tabs the index is -1 and tabRect gives an empty rectangle whose right() is
            // -1, so nothing is reported. right() is inclusive, so a tab ending at width - 1 still
            // fits.
            const QRect last = tabs->tabRect(tabs->count() - 1);
            if (last.right() >= tabs->width())
                clipped << QStringLiteral("tabs beyond the tab strip: %1 > %2")
                               .arg(last.right())
                               .arg(tabs->width());
        }
        if (!showsText(widget))
            continue;
        texts << widget;
        const QSize needed = neededSize(widget);
        // One short dimension is enough to report it, for example a 60x20 widget whose size hint
        // is 72x20.
        if (widget->width() < needed.width() || widget->height() < needed.height())
            clipped << QStringLiteral("%1: %2x%3 for %4x%5")
                           .arg(describe(widget))
                           .arg(widget->width())
                           .arg(widget->height())
                           .arg(needed.width())
                           .arg(needed.height());
        // Climbs from the text widget to the window and checks at each level that the child's
        // geometry lies inside its parent's rectangle. A label whose group box overflows the
        // window is therefore also reported at the group box's level.
        for (QWidget *outer = widget; outer != window; outer = outer->parentWidget()) {
            if (!QRect(QPoint(), outer->parentWidget()->size()).contains(outer->geometry()))
                clipped << describe(widget) + QStringLiteral(" reaches out of ") +
                               describe(outer->parentWidget());
        }
    }
    for (qsizetype a = 0; a < texts.size(); ++a) {
        for (qsizetype b = a + 1; b < texts.size(); ++b) {
            // Only siblings are compared, because geometry is in parent coordinates. Every pair of
            // texts is tested once, b starting after a.
            if (texts[a]->parentWidget() == texts[b]->parentWidget() &&
                texts[a]->geometry().intersects(texts[b]->geometry()))
                clipped << describe(texts[a]) + QStringLiteral(" lies over ") + describe(texts[b]);
        }
    }
    return clipped;
}

} // namespace

// Every window at every desktop font size from 8 to 14 points shows all of its texts whole.
// The suite runs this at screen scale factors 1, 1.5 and 2. With FOLVEX_WINDOW_SHOTS naming a
// folder, each window is also saved there as a picture to look at; FOLVEX_SHOTS_PALETTE=dark
// draws them with a dark palette.
class TestWindowFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noTextIsCutOff_data();
    void noTextIsCutOff();
    void designedFontKeepsTheDesignedSize();

private:
    // Created anew in init for each row so settings written by one window do not reach the next,
    // and released in cleanup.
    std::unique_ptr<TempConfig> m_config;
    // The application font before any row changed it; cleanup puts it back.
    QFont m_originalFont;
};

void TestWindowFonts::initTestCase()
{
    m_originalFont = QApplication::font();
    // The dark palette is set once for the whole run, affecting only how saved pictures look.
    if (qgetenv("FOLVEX_SHOTS_PALETTE") == "dark")
        QApplication::setPalette(darkPalette());
}

void TestWindowFonts::init()
{
    m_config = std::make_unique<TempConfig>();
    // Ordinary paths of about thirty characters, as most sets have.
    SyncSet first;
    first.id = 1;
    first.source = QStringLiteral("/home/user/Documents/reports/");
    first.destination = QStringLiteral("/media/user/backup/reports/");
    SyncSet second = first;
    second.id = 2;
    second.source = QStringLiteral("/home/user/Pictures/holidays/");
    second.destination = QStringLiteral("/media/user/backup/pictures/");
    second.saveRevisions = true;
    second.inclusionFilters = {QStringLiteral("*.jpg"), QStringLiteral("*.png")};
    // The second set has revisions and filters, so pages and lists that depend on sets have
    // entries to lay out.
    gSyncSets = {first, second};
}

void TestWindowFonts::cleanup()
{
    QApplication::setFont(m_originalFont);
    m_config.reset();
}

void TestWindowFonts::noTextIsCutOff_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("points");
    // QMap keys come sorted, so rows appear in a stable order: 14 windows times 7 sizes gives 98
    // rows.
    const QStringList windows = windowMakers().keys();
    for (const QString &window : windows) {
        for (int points = 8; points <= 14; ++points)
            QTest::addRow("%s at %d pt", qPrintable(window), points) << window << points;
    }
}

void TestWindowFonts::noTextIsCutOff()
{
    QFETCH(QString, window);
    QFETCH(int, points);
    // A fixed family keeps text widths comparable between machines that have it installed.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    const std::unique_ptr<QWidget> shown = windowMakers().value(window)();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // Processing pending events lets layout requests queued by showing run before any geometry is
    // measured.
    QApplication::processEvents();

    if (const QString folder = qEnvironmentVariable("FOLVEX_WINDOW_SHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        shown->grab().save(
            QStringLiteral("%1/%2-%3pt.png").arg(folder, QString(window).replace(' ', '-')).arg(points));
    }
    const QStringList clipped = clippedTexts(shown.get());
    // The failure message lists every problem found, one per line.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("\n"))));
}

void TestWindowFonts::designedFontKeepsTheDesignedSize()
{
    // At the font the windows were drawn for, and at smaller ones, they keep their sizes.
    for (const int points : {8, 9}) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        Form1Options options;
        options.trayAvailable = [] { return false; };
        Form1 form(options);
        // At 8 and 9 points both windows stay at the designed sizes, 399x363 and 591x401. At 12
        // points the main window must grow in both width and height.
        QCOMPARE(form.size(), QSize(399, 363));
        formSettings settings;
        QCOMPARE(settings.size(), QSize(591, 401));
    }
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    Form1Options options;
    options.trayAvailable = [] { return false; };
    Form1 form(options);
    QVERIFY2(form.width() > 399 && form.height() > 363,
             qPrintable(QStringLiteral("%1x%2").arg(form.width()).arg(form.height())));
}

QTEST_MAIN(TestWindowFonts)
#include "test_windowfonts.moc"
