/*
 * Reshapes the sheet's page in place: ApplyPaper rescales its items, ApplyDocumentLayout
 * rearranges them for the corrected report, and ApplyIdentity fills in the clinic's heading,
 * contact lines and logo. They share the widgets' geometry and run in that order, because a later
 * step measures what the earlier one left; a resize afterwards would leave captions cut for the
 * wrong width. Captions that may be too long go through SetFittedCaption, which measures with the
 * label's own font and width, so both are set before it is called.
 */
#include "report_layout.h"

#include "ui_report_sheet.h"

#include "PReport.h"
#include "PRReport.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Rounds to the nearest whole point rather than down: 100 at a ratio of 0.783 gives 78, and 99 at
// 0.783 (77.5) gives 78 too.
int Scaled(int value, double ratio)
{
    return static_cast<int>(std::lround(value * ratio));
}

// The heading's second line and the contact lines, in points.
constexpr float kSmallSize = 10;
constexpr int kSmallHeight = 13;

} // namespace

void ApplyPaper(Ui::TReportSheet& AReport, TReportPaper APaper)
{
    if (APaper == TReportPaper::Design)
        return;
    TPRPage& page = *AReport.PRPage1;
    const QSize paper = PaperSize(APaper);
    // Both ratios are taken before the page is resized; afterwards they would be 1 and nothing
    // would move.
    const double across = paper.width() / static_cast<double>(page.width());
    const double down = paper.height() / static_cast<double>(page.height());
    page.resize(paper);
    for (TPRLayoutPanel* panel : {AReport.PRLayoutPanel1, AReport.PRLayoutPanel2}) {
        const QRect was = panel->geometry();
        panel->setGeometry(Scaled(was.x(), across), Scaled(was.y(), down), Scaled(was.width(), across),
                           Scaled(was.height(), down));
        // An item's geometry is relative to its panel, so scaling the panel and its direct
        // children by the same ratios keeps their places in proportion.
        for (QWidget* item : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect at = item->geometry();
            // A label keeps its height because its font does not shrink with the paper; a scaled
            // height could clip the text.
            int height = qobject_cast<TPRLabel*>(item) ? at.height() : Scaled(at.height(), down);
            int width = Scaled(at.width(), across);
            int x = Scaled(at.x(), across);
            if (qobject_cast<TPRImage*>(item)) {
                // The logo's box stays square, against the same right edge.
                const int side = std::min(width, height);
                // The right edge is scaled first and the side taken off it. A box of 100 × 100 at
                // x 600, with ratios 0.8 across and 1 down, gets side 80 and right edge 560, so x
                // is 480.
                x = Scaled(at.x() + at.width(), across) - side;
                width = height = side;
            }
            item->setGeometry(x, Scaled(at.y(), down), width, height);
        }
    }
}

void ApplyDocumentLayout(Ui::TReportSheet& AReport, const QString& ATitle)
{
    TPRLabel& title = *AReport.PRLabel2;
    constexpr int kGap = 8;
    title.SetFontBold(true);
    // The date's label is hidden below, so the title may run on to 8 points short of the logo; it
    // is not made narrower than it was.
    title.resize(std::max(title.width(), AReport.PRImage1->x() - kGap - title.x()), title.height());
    SetFittedCaption(title, ATitle);
    AReport.PRLabel3->SetCaption(QString());
    AReport.PRLabel3->SetPrintable(false);

    // The page number's panel sits on the bottom margin; the two lines above it close the page.
    const TPRPage& page = *AReport.PRPage1;
    TPRLayoutPanel& foot = *AReport.PRLayoutPanel2;
    TPRLabel& number = *AReport.PRLabel6;
    constexpr int kFootHeight = 18;
    // The panel's bottom edge rests on the margin: on a page 842 high with a margin of 20, its top
    // is at 842 − 20 − 18 = 804.
    foot.setGeometry(foot.x(), page.height() - page.MarginBottom() - kFootHeight, foot.width(), kFootHeight);
    number.move(number.x(), 0);

    TPRLayoutPanel& panel = *AReport.PRLayoutPanel1;
    // The panel now reaches down to the page number's panel, which makes the room that the body
    // and the two contact lines share.
    panel.resize(panel.width(), foot.y() - panel.y());
    TPRText& body = *AReport.PRText1;
    // Two lines of 13 close the panel: in one 780 high the body ends at 754 and the lines start at
    // 754 and 767. ApplyIdentity finds the same 754 as the body's bottom edge.
    const int linesTop = panel.height() - 2 * kSmallHeight;
    body.resize(body.width(), linesTop - body.y());
    const int width = body.x() + body.width() - AReport.PRLabel4->x();
    for (TPRLabel* line : {AReport.PRLabel4, AReport.PRLabel5}) {
        line->SetFontSize(kSmallSize);
        line->setGeometry(AReport.PRLabel4->x(), linesTop + (line == AReport.PRLabel4 ? 0 : kSmallHeight), width,
                          kSmallHeight);
        // The captions already on the lines are cut to the new font and width here, as
        // ApplyIdentity replaces them only when there is a contact to show.
        SetFittedCaption(*line, line->Caption());
    }
}

QString ReportTitle(const QString& APatient)
{
    return u"Informe de valoración nutricional — "_s + APatient.trimmed();
}

// The label itself is the measure: a candidate is set as its caption and its text width read back,
// so the label's font and width must be final.
void SetFittedCaption(TPRLabel& ALabel, const QString& ACaption)
{
    // One line: line breaks and tabs in a setting read as blanks.
    QString caption = ACaption.simplified();
    ALabel.SetCaption(caption);
    if (ALabel.GetTextWidth() <= static_cast<float>(ALabel.width()))
        return;
    // The longest start that fits with "…", found by halving (a pasted text may be very long).
    qsizetype fits = 0;
    // Through the search `fits` is a length taken to fit, 0 without a trial, and `tooLong` one
    // that does not; the whole caption has just proved too wide.
    qsizetype tooLong = caption.size();
    const auto fitsWith = [&](qsizetype length) {
        // A cut inside a surrogate pair would leave half a character, so the pair is dropped
        // whole.
        if (length > 0 && caption[length - 1].isHighSurrogate())
            --length;
        ALabel.SetCaption(caption.left(length).trimmed() + u'…');
        return ALabel.GetTextWidth() <= static_cast<float>(ALabel.width());
    };
    // With ten characters of which five fit, the lengths tried are 5, 7 and 6, and the search ends
    // with 5 and 6 side by side.
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        (fitsWith(middle) ? fits : tooLong) = middle;
    }
    // The last length tried may have been too long, as the 6 above, and is still on the label;
    // this sets the one that fits.
    fitsWith(fits);
}

// The logo comes last because its failure returns early: heading, document information and contact
// lines are in place by then.
QString ApplyIdentity(Ui::TReportSheet& AReport, const TReportSettings& ASettings, const QString& APatient)
{
    if (ASettings.HasHeading()) {
        TPRLabel& heading = *AReport.PRLabel1;
        const QString first = ASettings.Clinic.trimmed().isEmpty() ? ASettings.Practitioner : ASettings.Clinic;
        // The heading takes the width up to the logo's box.
        constexpr int kGap = 8;
        heading.resize(std::max(heading.width(), AReport.PRImage1->x() - kGap - heading.x()), 20);
        SetFittedCaption(heading, first);
        QStringList second;
        // Without a clinic the practitioner already stands in the heading, and is not repeated on
        // the second line.
        if (!ASettings.Clinic.trimmed().isEmpty() && !ASettings.Practitioner.trimmed().isEmpty())
            second << ASettings.Practitioner.simplified();
        if (!ASettings.Profession.trimmed().isEmpty())
            second << ASettings.Profession.simplified();
        if (!ASettings.Registration.trimmed().isEmpty())
            second << u"Nº de colegiado %1"_s.arg(ASettings.Registration.simplified());
        if (!second.isEmpty()) {
            // The panel is the label's parent and deletes it.
            auto* line = new TPRLabel(AReport.PRLayoutPanel1);
            line->setObjectName(u"PRLabelPractitioner"_s);
            line->SetFontSize(kSmallSize);
            // Under the clinic's name, above the patient's line.
            const int top = heading.y() + 20;
            // The height is cut to the gap above the patient's line, so the two do not overlap:
            // with 9 points left the line is 9 high, not 13.
            line->setGeometry(heading.x(), top, heading.width(), std::min(kSmallHeight, AReport.PRLabel2->y() - top));
            SetFittedCaption(*line, second.join(u" · "_s));
        }
        TPReport& driver = *AReport.PReport1;
        if (!ASettings.Practitioner.trimmed().isEmpty())
            driver.SetAuthor(ASettings.Practitioner.simplified().toStdString());
        driver.SetTitle(ReportTitle(APatient).toStdString());
    }

    if (ASettings.HasContact()) {
        // Two lines across the page's width, under the body and above the page number.
        TPRLabel& first = *AReport.PRLabel4;
        TPRLabel& second = *AReport.PRLabel5;
        const QRect body = AReport.PRText1->geometry();
        const int left = first.x();
        const int width = body.x() + body.width() - left;
        const int top = body.y() + body.height();
        QStringList reach;
        if (!ASettings.Telephone.trimmed().isEmpty())
            reach << u"Tel. %1"_s.arg(ASettings.Telephone.simplified());
        if (!ASettings.Email.trimmed().isEmpty())
            reach << ASettings.Email.simplified();
        QStringList lines;
        if (!ASettings.Address.trimmed().isEmpty())
            lines << ASettings.Address;
        if (!reach.isEmpty())
            lines << reach.join(u" · "_s);
        for (TPRLabel* label : {&first, &second}) {
            label->SetFontSize(kSmallSize);
            label->setGeometry(left, top + (label == &first ? 0 : kSmallHeight), width, kSmallHeight);
        }
        // value() gives an empty string past the end, so a lone telephone moves up to the first
        // line and the second is blanked, which also clears the layout's own captions.
        SetFittedCaption(first, lines.value(0));
        SetFittedCaption(second, lines.value(1));
    }

    if (!ASettings.Logo.isEmpty()) {
        TPRImage& image = *AReport.PRImage1;
        try {
            const TLoadedPicture logo = LoadLogo(ASettings.Logo);
            image.SetPicture(logo);
            image.SetStretch(true);
            image.SetProportional(false);
            // The box shrinks to the logo's proportions, against its right and top edges.
            int width = image.width();
            int height = image.height();
            image.CalcProportionalBounds(width, height);
            // Moving x by the width lost keeps the right edge: a box 80 wide at x 500 that shrinks
            // to 60 goes to x 520. Stretching then fills it without distortion, as the box already
            // has the logo's proportions.
            image.setGeometry(image.x() + image.width() - width, image.y(), width, height);
        } catch (const EError& error) {
            // A report is never refused for its decoration; nor does it hand over another
            // author's clip-art in the clinic's place.
            image.SetPicture(TLoadedPicture{});
            return QString::fromStdString(error.Message()) +
                   u" Este informe va sin logotipo; elija el logotipo otra vez en «Configuración…»."_s;
        }
    }
    return {};
}
