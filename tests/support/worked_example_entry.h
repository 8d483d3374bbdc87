// The worked example typed into the assessment window: Ana, 160 cm, 30 years, 8 h of sleep,
// 60 kg, the original split 55/15/20, woman, the first build and the first activity.
#pragma once

#include "assessment_window.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QString>

inline void EnterWorkedExample(TForm1& form)
{
    using namespace Qt::StringLiterals;
    const struct {
        const char* Field;
        QString Text;
    } entries[] = {{"Edit1", u"Ana"_s}, {"Edit2", u"160"_s}, {"Edit3", u"30"_s}, {"Edit4", u"8"_s},
                   {"Edit8", u"60"_s},  {"Edit5", u"55"_s},  {"Edit6", u"15"_s}, {"Edit7", u"20"_s}};
    for (const auto& entry : entries)
        form.findChild<QLineEdit*>(QLatin1String(entry.Field))->setText(entry.Text);
    for (const char* choice : {"RadioButton1", "RadioButton3", "RadioButton6"})
        form.findChild<QRadioButton*>(QLatin1String(choice))->setChecked(true);
}
