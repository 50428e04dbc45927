#include "helpviewer.h"

#include "contrast.h"
#include "fontscale.h"

#include "globals.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QResource>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The help file is a Qt binary resource; its pages live under this root once registered.
const QString kHelpRoot = QStringLiteral("/folvexhelp");
const QString kPageFolder = QStringLiteral("/help/");

std::function<void(QWidget *, qint32)> &helpObserver()
{
    static std::function<void(QWidget *, qint32)> observer;
    return observer;
}

QPointer<QWidget> &viewerWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// Registers gHelpFile under the help root, replacing an earlier registration of another file.
bool registerHelpFile()
{
    static QString registeredFile;
    if (!registeredFile.isEmpty() && registeredFile == gHelpFile && QFileInfo::exists(gHelpFile))
        return true;
    if (!registeredFile.isEmpty()) {
        QResource::unregisterResource(registeredFile, kHelpRoot);
        registeredFile.clear();
    }
    if (gHelpFile.isEmpty() || !QFileInfo(gHelpFile).isFile())
        return false;
    if (!QResource::registerResource(gHelpFile, kHelpRoot))
        return false;
    registeredFile = gHelpFile;
    return true;
}

// The pages carry no colours of their own: they take them from the palette, so that they
// stay readable in a dark one as in a light one.
QString paletteStyleSheet(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const QColor shaded = palette.color(QPalette::AlternateBase);
    const QColor muted((text.red() * 2 + base.red()) / 3, (text.green() * 2 + base.green()) / 3,
                       (text.blue() * 2 + base.blue()) / 3);
    // A palette's link and highlight colours are made for other grounds (a highlight carries
    // its own text): on the page's ground they are made readable where they are not.
    const auto on = [](const QColor &wanted, const QColor &ground) {
        return readableOn(wanted, ground).name();
    };
    // Links stand in notes too: they are made readable on the ground they read worse on.
    const QColor link = palette.color(QPalette::Link);
    const QColor linkGround = contrastRatio(link, base) < contrastRatio(link, shaded) ? base : shaded;
    return QStringLiteral("body { color: %1; }\n"
                          "h1 { color: %2; }\n"
                          "h2 { color: %3; }\n"
                          "p.nav, p.seealso { color: %4; }\n"
                          "p.note, p.tip, th { background-color: %5; color: %6; }\n"
                          "a { color: %7; }\n"
                          "table { border-color: %8; }\n")
        .arg(on(text, base), on(link, base), on(palette.color(QPalette::Highlight), base), on(muted, base),
             shaded.name(), on(text, shaded), on(link, linkGround), palette.color(QPalette::Mid).name());
}

QWidget *createViewer(QWidget *parent)
{
    auto *window = new QWidget(parent, Qt::Window);
    window->setObjectName(QStringLiteral("helpViewer"));
    window->setWindowTitle(QStringLiteral("Folvex Help"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window->resize(firstSizeOnScreen(window, QSize(800, 600)));
    // Closed from the keyboard as a viewer window is, wherever the focus is in it.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *close = new QShortcut(keys, window);
        close->setContext(Qt::WindowShortcut);
        QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
    }
    return window;
}

} // namespace

QString helpPageForContext(qint32 contextNumber)
{
    static const QHash<qint32, QString> pages = {
        {0, QStringLiteral("index.html")},
        {2, QStringLiteral("main-window.html")},
        {6, QStringLiteral("settings-main.html")},
        {7, QStringLiteral("settings-sets.html")},
        {8, QStringLiteral("settings-revisions.html")},
        {9, QStringLiteral("settings-filters.html")},
        {10, QStringLiteral("settings-timing.html")},
        {11, QStringLiteral("settings-warnings.html")},
        {12, QStringLiteral("advanced-settings.html")},
        {13, QStringLiteral("advanced-startup.html")},
        {14, QStringLiteral("advanced-quicksync.html")},
        {15, QStringLiteral("advanced-log.html")},
        {19, QStringLiteral("about.html")},
        {20, QStringLiteral("restore.html")},
    };
    return pages.value(contextNumber);
}

void showHelp(QWidget *owner, qint32 contextNumber)
{
    if (helpObserver())
        helpObserver()(owner, contextNumber);
    const QString page = helpPageForContext(contextNumber);
    if (page.isEmpty() || !registerHelpFile())
        return;
    const QString pagePath = kHelpRoot + kPageFolder + page;
    if (!QFileInfo::exists(QLatin1Char(':') + pagePath))
        return;

    // The viewer belongs to the window that asked, so it stays usable beside a modal dialog
    // and goes away with its owner, as help windows of an owner do.
    QWidget *ownerWindow = owner ? owner->window() : nullptr;
    QPointer<QWidget> &viewer = viewerWindow();
    if (!viewer)
        viewer = createViewer(ownerWindow);
    else if (viewer->parentWidget() != ownerWindow)
        viewer->setParent(ownerWindow, Qt::Window);

    auto *browser = viewer->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(pagePath);
    const QString colours = paletteStyleSheet(browser->palette());
    const bool recoloured = browser->document()->defaultStyleSheet() != colours;
    browser->document()->setDefaultStyleSheet(colours);
    browser->setSource(url);
    // The page shown already is read anew only when asked to: the palette has changed.
    if (recoloured)
        browser->reload();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    gHelpWindow = viewer.data();
}

void closeHelp()
{
    const QPointer<QWidget> &viewer = viewerWindow();
    if (viewer)
        viewer->close();
}

void setHelpObserver(std::function<void(QWidget *, qint32)> observer)
{
    helpObserver() = std::move(observer);
}
