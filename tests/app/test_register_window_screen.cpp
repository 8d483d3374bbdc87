// The register window as it opens on a 1280 x 800 screen: a patient with a long name and a record
// number, ten visits with their waists, and so every chart an adult has: the list keeps six visits
// in view beside the charts, and the patient list shows the record number whole.
#include "register_window_fixture.h"
#include "growth_chart_view.h"
#include "progress_chart.h"

#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTabWidget>

#include <cstdlib>

namespace {

// Qt reads the screen once, when main() creates the application: set before that.
const bool kScreenPinned = [] {
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORVANTA_SOURCE_DIR "/tests/support/screen_1280x800.json", 1);
    return true;
}();

class RegisterWindowScreen : public RegisterWindow {
protected:
    // A patient of ten weekly visits, each with a waist, so the waist has its chart too.
    qint64 AddPatientWithWaists(const QString& name, const QString& record)
    {
        TPatient patient;
        patient.Name = name;
        patient.RecordNumber = record;
        Register().AddPatient(patient);
        for (int i = 0; i < 10; ++i) {
            TVisit visit = SampleVisit(QDateTime(QDate(2026, 1, 5).addDays(7 * i), QTime(8, 0)), 80 - i);
            visit.PatientId = patient.Id;
            visit.Waist = 100 - i;
            Register().AddVisit(visit);
        }
        return patient.Id;
    }

    // The visits whose rows the list shows whole.
    static int RowsInView(QTableWidget* table)
    {
        int whole = 0;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0))))
                ++whole;
        return whole;
    }

    // The texts the patient list draws for its row `row`.
    static QStringList Drawn(QListWidget* list, int row)
    {
        auto* delegate = dynamic_cast<TPatientListDelegate*>(list->itemDelegate());
        EXPECT_NE(delegate, nullptr);
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualItemRect(list->item(row));
        option.widget = list;
        return delegate ? delegate->ShownTexts(option, list->model()->index(row, 0)) : QStringList();
    }
};

TEST_F(RegisterWindowScreen, SixVisitsStayInViewWithEveryChartAndTheRecordNumberIsWhole)
{
    ASSERT_TRUE(kScreenPinned);
    const QString name = u"María de los Ángeles Fernández-Villaverde Iturralde de la Santísima Trinidad y Bustamante-Ochoa"_s;
    AddPatientWithWaists(name, u"HC-0000123"_s);
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->screen()->availableGeometry().size(), QSize(1280, 800));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));

    auto* list = Find<QListWidget>(window, "PatientList");
    list->setCurrentRow(0);
    QCoreApplication::processEvents();
    auto* table = Find<QTableWidget>(window, "VisitTable");
    ASSERT_EQ(table->rowCount(), 10);
    // Every chart an adult with waists has is offered, in its tab under the list.
    EXPECT_TRUE(window->ChartOffered(window->ProgressChart()));
    EXPECT_TRUE(window->ChartOffered(window->WaistChart()));
    EXPECT_FALSE(window->ChartOffered(window->GrowthChart()));
    auto* tabs = Find<QTabWidget>(window, "ChartTabs");
    for (QWidget* chart : {static_cast<QWidget*>(window->ProgressChart()), static_cast<QWidget*>(window->WaistChart())}) {
        tabs->setCurrentWidget(chart);
        QCoreApplication::processEvents();
        EXPECT_TRUE(chart->isVisibleTo(window));
        EXPECT_GE(chart->height(), 150) << "a chart one can read";
        EXPECT_GE(RowsInView(table), 6);
    }

    // The record number whole at the end of the row; the long name gives way, cut with "…".
    const QStringList drawn = Drawn(list, 0);
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn[1], u"  (expediente HC-0000123)"_s);
    EXPECT_TRUE(drawn[0].endsWith(u"…"_s)) << drawn[0].toStdString();
    EXPECT_TRUE(name.startsWith(drawn[0].chopped(1))) << drawn[0].toStdString();
    // The row keeps its whole text for the screen reader and the tooltip.
    EXPECT_EQ(list->item(0)->text(), name + u"  (expediente HC-0000123)"_s);
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

// What a row shows for the width it has: the name cut first; the record number cut only when it
// alone is wider than the row.
TEST(PatientRow, TheNameGivesWayToTheRecordNumber)
{
    const QFontMetrics metrics(QFont(u"Liberation Sans"_s, 10));
    const QString tail = u"  (expediente HC-7)"_s;
    const int tailWidth = metrics.horizontalAdvance(tail);
    const int nameWidth = metrics.horizontalAdvance(u"Ana Peña"_s);
    // Room for both, or the name alone without a record number: whole.
    EXPECT_EQ(PatientRowTexts(metrics, nameWidth + tailWidth, u"Ana Peña"_s, u"HC-7"_s),
              QStringList({u"Ana Peña"_s, tail}));
    EXPECT_EQ(PatientRowTexts(metrics, nameWidth, u"Ana Peña"_s, QString()), QStringList{u"Ana Peña"_s});
    // Less room: the name is cut with "…" and the record number stays whole, down to no name at all.
    for (int nameRoom : {nameWidth - 1, nameWidth / 2, 0}) {
        SCOPED_TRACE(nameRoom);
        const QStringList shown = PatientRowTexts(metrics, tailWidth + nameRoom, u"Ana Peña"_s, u"HC-7"_s);
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[1], tail);
        EXPECT_LE(metrics.horizontalAdvance(shown[0]), nameRoom);
        if (!shown[0].isEmpty()) {
            EXPECT_TRUE(shown[0].endsWith(u"…"_s)) << shown[0].toStdString();
            EXPECT_TRUE(u"Ana Peña"_s.startsWith(shown[0].chopped(1))) << shown[0].toStdString();
        }
    }
    // A row narrower than the record number alone: it is cut too, as any text.
    const QStringList narrow = PatientRowTexts(metrics, tailWidth / 2, u"Ana Peña"_s, u"HC-7"_s);
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_TRUE(narrow[0].isEmpty());
    EXPECT_TRUE(narrow[1].startsWith(u"  (exp"_s) && narrow[1].endsWith(u"…"_s)) << narrow[1].toStdString();
}

} // namespace
