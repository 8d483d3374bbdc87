// A child of the register: the register window charts BMI-for-age over the SD curves, and the
// report's "Evolución" page draws the same and lists z-score and class per visit. z-scores worked
// from WHO's L, M, S by hand (boy born 15/03/2018, 2007 reference interpolated between months).
#include "register_window_fixture.h"

#include "PRGrowthChart.h"
#include "growth_chart_view.h"
#include "progress_chart.h"

#include <QCategoryAxis>
#include <QLineSeries>
#include <QValueAxis>

namespace {

class ChildGrowthViews : public RegisterWindow {
protected:
    // A boy born 15/03/2018 with two visits: 30 kg at 128 cm on 05/01/2026 (2,853 days,
    // 93.73 months, BMI 18.31, z 1.47) and 31.5 kg at 131 cm on 06/07/2026 (3,035 days,
    // 99.71 months, BMI 18.36, z 1.37).
    qint64 AddChild()
    {
        TPatient patient;
        patient.Name = u"Mateo Gil"_s;
        patient.Female = false;
        patient.BirthDate = QDate(2018, 3, 15);
        Register().AddPatient(patient);
        struct Measure {
            QDate Date;
            int Height;
            double Weight;
        };
        for (const Measure& m : {Measure{QDate(2026, 1, 5), 128, 30}, Measure{QDate(2026, 7, 6), 131, 31.5}}) {
            TVisit visit = SampleVisit(QDateTime(m.Date, QTime(10, 0)), m.Weight);
            visit.PatientId = patient.Id;
            visit.Female = false;
            visit.Age = 7;
            visit.Height = m.Height;
            visit.MeasuredPosition = m.Date.month() == 7 ? 2 : 0;
            visit.Bmi = m.Weight / (m.Height * m.Height / 1e4);
            Register().AddVisit(visit);
        }
        return patient.Id;
    }
};

TEST_F(ChildGrowthViews, TheRegisterWindowChartsAChildOverTheSdCurvesAndAnAdultOverTheDates)
{
    AddChild();
    AddPatient(u"José Pérez"_s, u"A-17"_s, {80, 79});
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    TGrowthChartView* growth = window->GrowthChart();
    ASSERT_NE(growth, nullptr);

    Find<QLineEdit>(window, "SearchEdit")->setText(u"mateo"_s);
    Find<QListWidget>(window, "PatientList")->setCurrentRow(0);
    EXPECT_TRUE(growth->isVisibleTo(window));
    EXPECT_FALSE(window->ProgressChart()->isVisibleTo(window));
    EXPECT_EQ(growth->chart()->title(), u"IMC para la edad (OMS 2007)"_s);
    ASSERT_EQ(growth->Curves().size(), 7);
    const QList<QPointF> child = growth->ChildSeries()->points();
    ASSERT_EQ(child.size(), 2);
    EXPECT_NEAR(child[0].x(), 7.8111, 1e-4);  // 2,853 days in years
    EXPECT_NEAR(child[1].x(), 8.3094, 1e-4);
    EXPECT_NEAR(child[0].y(), 18.3105, 1e-4);
    // The curves span the visits with a margin, and the median lies between -1 and +1 SD.
    const QList<QPointF> median = growth->Curves()[3]->points();
    EXPECT_LT(median.constFirst().x(), child[0].x());
    EXPECT_GT(median.constLast().x(), child[1].x());
    EXPECT_LT(growth->Curves()[2]->points().constFirst().y(), median.constFirst().y());
    EXPECT_GT(growth->Curves()[4]->points().constFirst().y(), median.constFirst().y());

    // The age axis in years and months on whole months, as the report's page writes it: the span
    // from 90.7 to 102.7 months ticks every three months.
    EXPECT_EQ(growth->AgeAxis()->categoriesLabels(),
              QStringList({u"7 a 9 m"_s, u"8 a"_s, u"8 a 3 m"_s, u"8 a 6 m"_s}));
    EXPECT_DOUBLE_EQ(growth->AgeAxis()->endValue(u"8 a 3 m"_s), 99.0 / 12);
    EXPECT_EQ(growth->AgeAxis()->titleText(), u"Edad (años y meses)"_s);

    Find<QLineEdit>(window, "SearchEdit")->setText(u"a-17"_s);
    Find<QListWidget>(window, "PatientList")->setCurrentRow(0);
    EXPECT_FALSE(growth->isVisibleTo(window));
    EXPECT_TRUE(window->ProgressChart()->isVisibleTo(window));
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

TEST_F(ChildGrowthViews, TheChildsReportEndsWithBmiForAgeAndItsTable)
{
    AddChild();
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    OpenVisit(window, u"mateo"_s, 0, 1);
    Click("Button3");
    ASSERT_FALSE(Form2.isNull());
    ASSERT_EQ(Form2->PageCount(), 2);
    auto* chart = Find<TPRGrowthChart>(Form2, "PRGrowthChart");
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->Visits().size(), 2u);
    EXPECT_EQ(chart->Curves().size(), 7u);

    SaveAnswer = Path("mateo.pdf");
    Click(Find<QPushButton>(Form2, "Button1"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    const std::string file = (Folder / "mateo.pdf").string();
    EXPECT_EQ(RunTool("qpdf --check '" + file + "'").ExitCode, 0);
    EXPECT_EQ(RunTool("mutool draw -q -o /dev/null '" + file + "'").ExitCode, 0);
    const std::string page = RunTool("pdftotext -f 2 -l 2 -layout '" + file + "' -").Output;
    const QLocale locale;
    for (const QString& text :
         {u"Evolución"_s, u"IMC para la edad (OMS 2007)"_s, u"Edad (años y meses)"_s, u"Mediana"_s, u"±2 DE"_s,
          u"Clasificación"_s, u"7 años y 9 meses"_s, u"8 años y 3 meses"_s, locale.toString(1.47, 'f', 2),
          locale.toString(1.37, 'f', 2), u"Sobrepeso"_s, u"6/7/2026"_s, u"Talla (cm)"_s, u"128"_s, u"131 de pie"_s,
          u"Cambio de peso desde la primera visita (5/1/2026): +1"_s + locale.decimalPoint() + u"5 kg (+5"_s +
              locale.decimalPoint() + u"0 %)"_s})
        EXPECT_NE(page.find(text.toStdString()), std::string::npos) << text.toStdString() << "\n" << page;
    // No adult band names on a child's page.
    EXPECT_EQ(page.find("Peso normal"), std::string::npos) << page;
    // The age axis over a year (90.7 to 102.7 months) ticks every three months, in years and
    // months; mutool keeps the blanks of such short words, which pdftotext runs together.
    const std::string words = RunTool("mutool draw -q -F txt -o - '" + file + "' 2").Output;
    for (const char* tick : {"\n7 a 9 m\n", "\n8 a\n", "\n8 a 3 m\n", "\n8 a 6 m\n"})
        EXPECT_NE(words.find(tick), std::string::npos) << tick << "\n" << words;
    for (const char* decimal : {"\n7.8\n", "\n7,8\n", "\n8.3\n", "\n8,3\n"})
        EXPECT_EQ(words.find(decimal), std::string::npos) << decimal;
    // Drawn, not pasted: the page's only picture is the header's logo.
    const std::string pictures = RunTool("pdfimages -list -f 2 -l 2 '" + file + "'").Output;
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '\n'), 3) << pictures;
}

}  // namespace
