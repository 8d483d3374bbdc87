// A child's BMI-for-age on screen: the reference's SD curves over the child's age span and the
// child's visits, in the colours of the report's progress page.
#pragma once

#include "child_growth.h"

#include <QChartView>

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

class TGrowthChartView : public QChartView {
    Q_OBJECT
public:
    explicit TGrowthChartView(QWidget* parent = nullptr);

    void SetGrowth(const TChildGrowth& growth);

    // The child's BMI at the visits' ages (x in years).
    QLineSeries* ChildSeries() const { return FChild; }
    // The SD lines, -3 first.
    const QList<QLineSeries*>& Curves() const { return FCurves; }
    // In years, labelled on whole months as the report's page labels them.
    QCategoryAxis* AgeAxis() const { return FAgeAxis; }
    QValueAxis* BmiAxis() const { return FBmiAxis; }

private:
    QCategoryAxis* FAgeAxis;
    QValueAxis* FBmiAxis;
    QLineSeries* FChild = nullptr;
    QList<QLineSeries*> FCurves;
};
