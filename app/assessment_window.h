// The assessment window: the patient's data, the three commands and the result labels.
#pragma once

#include "assessment_calculation.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

namespace Ui {
class TForm1;
}
class QLabel;
class QLineEdit;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Every control under its design name, for the commands and for composing the report.
    Ui::TForm1& Controls() { return *ui; }
    const Ui::TForm1& Controls() const { return *ui; }
    // The notes, one entry per paragraph of Memo1.
    QStringList MemoLines() const;

    // Sets the defaults of a new window; the constructor runs it.
    void FormCreate();
    // "&Calcular": reads and checks the inputs, computes the assessment, writes the result labels.
    void Button1Click();
    // "Calcular &Equilibrio": the grams again, from Termo and the current percentages.
    void Button2Click();
    // "&PDF": the report command.
    void Button3Click();

    // Key filters of the numeric fields. A refused character is announced with "Tecla no valida"
    // and replaced by the null character, which drops it.
    void Edit2KeyPress(QChar& key);
    void Edit3KeyPress(QChar& key);
    void Edit4KeyPress(QChar& key);
    void Edit5KeyPress(QChar& key);
    void Edit6KeyPress(QChar& key);
    void Edit7KeyPress(QChar& key);
    void Edit8KeyPress(QChar& key);

    // Height, age and sleep convert in that order and throw EConvertError on an invalid integer.
    TAssessmentInput ReadAssessmentInput() const;
    // Frames the field with the red marker.
    void ShowInvalidMarker(TInvalidField field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using TKeyPressHandler = void (TForm1::*)(QChar&);
    struct TFilteredField {
        QLineEdit* Edit;
        TKeyPressHandler KeyPress;
    };

    void NumberKeyPress(QChar& key, bool allowPoint);
    bool FilterKeyPress(TKeyPressHandler keyPress, const QString& typed);
    void WriteGrams(double thermogenesis);
    static void SetResultText(QLabel* label, const std::string& text);

    std::unique_ptr<Ui::TForm1> ui;
    std::array<TFilteredField, 7> FFilteredFields{};
    bool FCentred = false;
};

// The main window, set by main().
extern TForm1* Form1;
