/*
 * Builds the main window's controls and lays them out, filling a Form1Controls with a pointer to
 * each widget the window later drives: the state box, the status box with its captions, path
 * lines, percent text, progress bar and two buttons, and the menu button below them. Every widget
 * is created with a parent, so the window's object tree owns them. buildForm1Controls also sets
 * the window's own layout, and Form1's constructor calls it once.
 */
#include "form1controls.h"

#include "iconview.h"
#include "pathlabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A box without a caption, drawn with an etched edge.
QFrame *etchedBox(const char *name, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Sunken);
    return box;
}

// A dark line with a light line under it.
QFrame *etchedLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("lLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression; the name is what QObject::findChild looks a widget up by.
template <typename Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The indent of the source and destination lines under their captions.
constexpr int PathIndent = 16;

void buildStateBox(Form1Controls &c, QWidget *window)
{
    c.frmSyncState = etchedBox("frmSyncState", window);
    // Both state icons sit in grid cell 0,0 and Form1::changeSyncState shows only one of them, so
    // they swap in place without the label moving.
    c.imgSyncStateEnabled = named(new IconView(c.frmSyncState), "imgSyncStateEnabled");
    c.imgSyncStateDisabled = named(new IconView(c.frmSyncState), "imgSyncStateDisabled");
    c.lblSyncState = named(new QLabel(c.frmSyncState), "lblSyncState");
    c.lblSyncState->setAlignment(Qt::AlignCenter);

    auto *layout = new QGridLayout(c.frmSyncState);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(c.imgSyncStateEnabled, 0, 0);
    layout->addWidget(c.imgSyncStateDisabled, 0, 0);
    layout->addWidget(c.lblSyncState, 0, 1);
    // The label's column takes all spare width, so the icons keep their natural size at the left.
    layout->setColumnStretch(1, 1);
    // Keeps the text centred in the box rather than in the room beside the icon.
    layout->addItem(new QSpacerItem(32, 32, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
}

void buildStatusBox(Form1Controls &c, QWidget *window)
{
    c.frmSyncStatus = etchedBox("frmSyncStatus", window);
    QWidget *box = c.frmSyncStatus;
    c.picSyncAnim = named(new IconView(box), "picSyncAnim");
    c.lblSyncStatus = named(new QLabel(box), "lblSyncStatus");
    // Long countdowns such as "1 day, 1 hour, 0 minute until the next synchronization." wrap onto
    // more lines instead of widening the window, whose outer size Form1 keeps fixed.
    c.lblSyncStatus->setWordWrap(true);
    c.lblSyncStatus1 = named(new QLabel(box), "lblSyncStatus1");
    c.lblSyncStatusSource = named(new PathLabel(box), "lblSyncStatusSource");
    c.lblSyncStatusSource->setIndent(PathIndent);
    c.lblSyncStatus2 = named(new QLabel(box), "lblSyncStatus2");
    c.lblSyncStatusDestination = named(new PathLabel(box), "lblSyncStatusDestination");
    c.lblSyncStatusDestination->setIndent(PathIndent);
    c.lblSyncStatusPercent = named(new QLabel(box), "lblSyncStatusPercent");
    c.pbarSyncStatus = named(new QProgressBar(box), "pbarSyncStatus");
    // The bar shows no text of its own because lblSyncStatusPercent carries the percentage; the
    // range of 0 to 100 is only a start, replaced by Form1::applyProgress whenever a report brings
    // a maximum.
    c.pbarSyncStatus->setTextVisible(false);
    c.pbarSyncStatus->setRange(0, 100);
    c.pbarSyncStatus->setValue(0);
    c.cmdForceSynchronization =
        named(new QPushButton(QStringLiteral("&Force Synchronization Now"), box), "cmdForceSynchronization");
    c.cmdCancelSynchronization =
        named(new QPushButton(QStringLiteral("&Cancel Synchronization"), box), "cmdCancelSynchronization");
    // No run is going when the window is built; Form1::changeSyncStatus enables this button and
    // disables the force button for as long as a run lasts.
    c.cmdCancelSynchronization->setEnabled(false);

    for (QLabel *caption : {c.lblSyncStatus1, c.lblSyncStatus2}) {
        // An empty caption keeps its line, so the box does not jump when a run starts.
        caption->setMinimumHeight(caption->fontMetrics().height());
    }

    auto *status = new QHBoxLayout;
    status->setSpacing(10);
    // Top-aligned so the picture stays beside the first line when the status text wraps.
    status->addWidget(c.picSyncAnim, 0, Qt::AlignTop);
    status->addWidget(c.lblSyncStatus, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(c.cmdForceSynchronization);
    buttons->addWidget(c.cmdCancelSynchronization);

    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    layout->addLayout(status);
    layout->addSpacing(4);
    layout->addWidget(etchedLine(box));
    layout->addSpacing(2);
    layout->addWidget(c.lblSyncStatus1);
    layout->addWidget(c.lblSyncStatusSource);
    layout->addWidget(c.lblSyncStatus2);
    layout->addWidget(c.lblSyncStatusDestination);
    layout->addSpacing(2);
    layout->addWidget(etchedLine(box));
    layout->addSpacing(2);
    layout->addWidget(c.lblSyncStatusPercent);
    layout->addWidget(c.pbarSyncStatus);
    layout->addSpacing(4);
    layout->addWidget(etchedLine(box));
    layout->addSpacing(4);
    layout->addLayout(buttons);
}

} // namespace

Form1Controls buildForm1Controls(QWidget *window)
{
    Form1Controls c;
    buildStateBox(c, window);
    buildStatusBox(c, window);
    c.cmdMenu = named(new QPushButton(QStringLiteral("&Menu >"), window), "cmdMenu");

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(c.cmdMenu);

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(c.frmSyncState);
    // Stretch 1 gives any extra height to the status box, while the state box and the menu row
    // keep their natural height.
    layout->addWidget(c.frmSyncStatus, 1);
    layout->addLayout(bottom);
    return c;
}
