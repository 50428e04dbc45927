/*
 * Builds the Warnings page: three check boxes in an indented column under the page's header,
 * filled from a SettingsRecord by showWarnings and read back into one by takeWarnings. Both
 * methods go through the dialog helpers' conversions between booleans and check-box states, one
 * flag per box.
 */
#include "pagewarnings.h"

#include "dialoghelpers.h"
#include "settingsrecord.h"

#include <QCheckBox>
#include <QVBoxLayout>

PageWarnings::PageWarnings(QWidget *parent)
    : SettingsPage(
          QStringLiteral(":/icons/page-warnings.svg"),
          QStringLiteral("Determine if and when Folvex will alert user if a warning situation arises."),
          parent),
      m_chkDestinationNotFound(
          namedWidget<QCheckBox>(QStringLiteral("chkWarningD04"),
                                 QStringLiteral("Warn if &destination disk not found (not in drive)"), this)),
      m_chkDestinationFull(namedWidget<QCheckBox>(QStringLiteral("chkWarningDFull"),
                                                  QStringLiteral("Warn if destination disk is &full"), this)),
      m_chkSourceNotFound(
          namedWidget<QCheckBox>(QStringLiteral("chkWarningS04"),
                                 QStringLiteral("Warn if &source file(s)/folder(s) not found"), this))
{
    // The boxes get a layout of their own so they can stand 24 pixels in from the page's left
    // edge, apart from the header and rule above them.
    auto *boxes = new QVBoxLayout;
    boxes->setContentsMargins(24, 8, 0, 0);
    boxes->setSpacing(10);
    for (QCheckBox *box : {m_chkDestinationNotFound, m_chkDestinationFull, m_chkSourceNotFound})
        boxes->addWidget(box);
    body()->addLayout(boxes);
    // The stretch takes the page's spare height, so the boxes stay together at the top.
    body()->addStretch(1);
}

void PageWarnings::showWarnings(const SettingsRecord &settings)
{
    // Each box shows one flag; takeWarnings writes the same three fields back, so the two methods
    // must pair boxes and fields alike.
    setCheckBoxState(m_chkDestinationNotFound, booleanToCheckBox(settings.warnDestinationNotFound));
    setCheckBoxState(m_chkDestinationFull, booleanToCheckBox(settings.warnDestinationFull));
    setCheckBoxState(m_chkSourceNotFound, booleanToCheckBox(settings.warnSourceNotFound));
}

void PageWarnings::takeWarnings(SettingsRecord &settings) const
{
    settings.warnDestinationNotFound = checkBoxToBoolean(m_chkDestinationNotFound);
    settings.warnDestinationFull = checkBoxToBoolean(m_chkDestinationFull);
    settings.warnSourceNotFound = checkBoxToBoolean(m_chkSourceNotFound);
}
