/*
 * Builds the About dialog by hand. A black display holds the notice label and, on top of it, the
 * header band with the banner, title, version and the two picture links; the OK button sits below.
 * A repeating timer calls scrollStep, which moves the label up one pixel per tick and wraps it
 * below the display once it has passed. done stops the timer, and F1 opens the help.
 */
#include "formabout.h"

#include "abouttext.h"
#include "clickableimage.h"
#include "dialoghelpers.h"
#include "helpviewer.h"
#include "makeraddresses.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// The dialog's fixed width; the display, the header band and the text width (400 after the two
// margins) all derive from it.
constexpr int boxWidth = 416;
constexpr int displayHeight = 329;   // the black area in which the notices scroll
constexpr int headerHeight = 129;    // the band that covers the text's way out at the top
constexpr int textMargin = 8;        // left and right of the scrolling text
constexpr int scrollIntervalMs = 75; // about 13 pixels a second
constexpr int helpContext = 19;

// A plain QWidget paints no background unless autoFillBackground is set; with it set, the black
// Window colour fills the area.
void paintBlack(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel *whiteLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Translucent, so the black band shows through; only the text colour is changed.
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// A label with its text over a picture link, the pair centred on centreX.
ClickableImage *pictureLink(QWidget *parent, const QString &name, const QString &picture, const QString &tip,
                            QLabel *caption, int centreX)
{
    auto *image = new ClickableImage(parent);
    image->setObjectName(name);
    image->setPicture(picture, QSize(32, 32));
    image->setToolTip(tip);
    image->setCursor(Qt::PointingHandCursor);
    // The 32-pixel image is centred by its half-width, and its caption starts 20 pixels higher.
    image->move(centreX - 16, 70);
    caption->adjustSize();
    caption->move(centreX - caption->width() / 2, 50);
    return image;
}

} // namespace

formAbout::formAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formAbout"));
    setWindowTitle(QStringLiteral("About Folvex"));
    // With only the title hint given, the title bar offers no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    removeCloseCommand(this);

    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(0, 0, boxWidth, displayHeight);
    paintBlack(m_picture1);

    // The notices are built first and the header after it: the header band is created later over
    // the same display and raised, so it hides the text as it scrolls out at the top.
    buildNotices();
    buildHeader();

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdOK->resize(88, m_cmdOK->sizeHint().height());
    m_cmdOK->move((boxWidth - m_cmdOK->width()) / 2, displayHeight + 8);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // QRect::bottom is the last pixel row, so adding 9 leaves 8 pixels under the button, the same
    // as above it.
    setFixedSize(boxWidth, m_cmdOK->geometry().bottom() + 9);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(scrollIntervalMs);
    connect(m_timer1, &QTimer::timeout, this, &formAbout::scrollStep);
    m_timer1->start();
}

void formAbout::buildNotices()
{
    const QFont font = m_picture1->font();
    const int width = boxWidth - 2 * textMargin;
    m_aboutLines = breakIntoDisplayLines(aboutNoticeText(), font, width);

    m_lblAbout = new QLabel(m_picture1);
    m_lblAbout->setObjectName(QStringLiteral("lblAbout"));
    m_lblAbout->setAttribute(Qt::WA_TranslucentBackground);
    m_lblAbout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lblAbout->setTextFormat(Qt::PlainText);
    // The final empty element is not counted: 30 elements give a label 29 lines tall.
    const int lineCount = int(m_aboutLines.size()) - 1;
    m_lblAbout->resize(width, QFontMetrics(font).lineSpacing() * lineCount);
    m_lblAbout->setText(m_aboutLines.join(QLatin1Char('\n')));
    // Starts just below the display, so the text first appears from the bottom edge.
    m_lblAbout->move(textMargin, m_picture1->height());
}

void formAbout::buildHeader()
{
    m_picture2 = new QWidget(m_picture1);
    m_picture2->setObjectName(QStringLiteral("Picture2"));
    m_picture2->setGeometry(0, 0, boxWidth, headerHeight);
    paintBlack(m_picture2);
    m_picture2->raise();

    auto *banner = new QLabel(m_picture2);
    banner->setObjectName(QStringLiteral("Image2"));
    banner->setPixmap(
        QIcon(QStringLiteral(":/icons/banner.svg")).pixmap(QSize(384, 32), devicePixelRatioF()));
    banner->setGeometry((boxWidth - 384) / 2, 8, 384, 32);

    QLabel *title = whiteLabel(QStringLiteral("Label1"), QStringLiteral("Harbelin Folvex"), m_picture2);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    title->adjustSize();
    auto *icon = new QLabel(m_picture2);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/folvex.svg")).pixmap(QSize(32, 32), devicePixelRatioF()));
    icon->resize(32, 32);
    // The icon, an 8-pixel gap and the title are centred as one group; the title sits 40 pixels
    // right of the icon (32 + 8) and is centred vertically on it.
    const int titleLeft = (boxWidth - (32 + 8 + title->width())) / 2;
    icon->move(titleLeft, 52);
    title->move(titleLeft + 40, 52 + (32 - title->height()) / 2);

    QLabel *versionCaption =
        whiteLabel(QStringLiteral("Label4"), QStringLiteral("This Version of Folvex:"), m_picture2);
    versionCaption->adjustSize();
    m_lblVersion = whiteLabel(
        QStringLiteral("lblVersion"),
        versionLabelText(FOLVEX_VERSION_MAJOR, FOLVEX_VERSION_MINOR, FOLVEX_VERSION_PATCH), m_picture2);
    m_lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblVersion->adjustSize();
    const int versionWidth = versionCaption->width() + 6 + m_lblVersion->width();
    versionCaption->move((boxWidth - versionWidth) / 2, 96);
    // geometry().right() is the caption's last pixel column, so adding 7 leaves the 6-pixel gap
    // counted in versionWidth.
    m_lblVersion->move(versionCaption->geometry().right() + 7, 96);

    // Each link is centred 40 pixels in from its own side of the box.
    const int linkInset = 40;
    m_imgWebsite =
        pictureLink(m_picture2, QStringLiteral("imgWebsite"), QStringLiteral(":/icons/link-web.svg"),
                    QStringLiteral(" Visit our website "),
                    whiteLabel(QStringLiteral("Label2"), QStringLiteral("Website"), m_picture2), linkInset);
    m_imgMail = pictureLink(m_picture2, QStringLiteral("imgMail"), QStringLiteral(":/icons/link-mail.svg"),
                            QStringLiteral(" Send us e-mail "),
                            whiteLabel(QStringLiteral("Label3"), QStringLiteral("E-Mail"), m_picture2),
                            boxWidth - linkInset);
    connect(m_imgWebsite, &ClickableImage::clicked, this, &formAbout::openWebsite);
    connect(m_imgMail, &ClickableImage::clicked, this, &formAbout::openMail);
}

void formAbout::scrollStep()
{
    int top = m_lblAbout->y() - 1;
    // A label 500 pixels high wraps when y would reach -500 and restarts at y 329, the display's
    // height.
    if (top <= -m_lblAbout->height())
        top = m_picture1->height();
    m_lblAbout->move(m_lblAbout->x(), top);
}

void formAbout::done(int result)
{
    // accept and reject both end here, so the scroll stops however the box closes.
    m_timer1->stop();
    QDialog::done(result);
}

void formAbout::keyPressEvent(QKeyEvent *event)
{
    // F1 opens the help for this box; other keys, Escape and Enter among them, keep QDialog's
    // handling.
    if (event->key() == Qt::Key_F1) {
        showHelp(this, helpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

void formAbout::openWebsite()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(MakerAddress::website)));
}

void formAbout::openMail()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(MakerAddress::mail)));
}
