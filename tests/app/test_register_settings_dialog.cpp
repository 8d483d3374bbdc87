// "Configurar registro…" and the TLS mode: any host but this computer's socket or loopback gets
// "require" unless the user picks another mode, and a mode that lets a distant server's link go
// unencrypted is asked about first, naming the risk. Offscreen; the question is answered by the
// dialog seam.
#include "dialogs.h"
#include "find_component.h"
#include "register_settings_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Case {
    const char* Name;
    QString Host;
    QString Picked;          // the mode the user picks; empty: left as the dialog chose
    bool Answer;             // to the question, when asked
    QString Stored;          // the mode kept; empty: the dialog stays open
    bool Asked;
};

TEST(RegisterSettingsDialog, ANewServerGetsRequireUnlessLocalAndAPlainModeForARemoteHostIsAskedFirst)
{
    const std::vector<Case> cases{
        {"remote address, untouched", u"192.0.2.2"_s, {}, false, u"require"_s, false},
        {"remote name, untouched", u"bd.clinica.example"_s, {}, false, u"require"_s, false},
        {"loopback, untouched", u"127.0.0.1"_s, {}, false, u"prefer"_s, false},
        {"localhost, untouched", u"localhost"_s, {}, false, u"prefer"_s, false},
        {"socket folder, untouched", u"/run/postgresql"_s, {}, false, u"prefer"_s, false},
        {"remote, prefer picked, declined", u"192.0.2.2"_s, u"prefer"_s, false, {}, true},
        {"remote, prefer picked, accepted", u"192.0.2.2"_s, u"prefer"_s, true, u"prefer"_s, true},
        {"remote, disable picked, accepted", u"192.0.2.2"_s, u"disable"_s, true, u"disable"_s, true},
        {"remote, verify-full picked", u"192.0.2.2"_s, u"verify-full"_s, false, u"verify-full"_s, false},
        {"loopback, disable picked", u"127.0.0.1"_s, u"disable"_s, false, u"disable"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogsOverride seams;
        std::vector<QString> questions;
        Dialogs().Ask = [&](QWidget*, const QString& question) {
            questions.push_back(question);
            return c.Answer;
        };
        TRegisterSettingsDialog dialog(TRegisterSettings{});
        std::optional<TRegisterSettings> stored;
        QObject::connect(&dialog, &TRegisterSettingsDialog::SettingsChosen,
                         [&](const TRegisterSettings& chosen) { stored = chosen; });
        dialog.show();
        Find<QRadioButton>(&dialog, "ServerRadio")->setChecked(true);
        auto* tls = Find<QComboBox>(&dialog, "TlsCombo");
        if (!c.Picked.isEmpty()) {
            // As the user's pick arrives: the entry shown, then the combo's "activated".
            const int picked = tls->findData(c.Picked);
            tls->setCurrentIndex(picked);
            emit tls->activated(picked);
        }
        Find<QLineEdit>(&dialog, "HostEdit")->setText(c.Host);
        Find<QLineEdit>(&dialog, "DatabaseEdit")->setText(u"clinica"_s);
        Find<QLineEdit>(&dialog, "UserEdit")->setText(u"recepcion"_s);
        dialog.accept();

        // A mode that allows plain text is asked about for a server beyond this computer only.
        EXPECT_EQ(!questions.empty(), c.Asked);
        if (!questions.empty()) {
            EXPECT_TRUE(questions[0].startsWith(u"Con este modo de cifrado la conexión con %1 puede ir sin cifrar"_s
                                                    .arg(c.Host)))
                << questions[0].toStdString();
            EXPECT_TRUE(questions[0].contains(u"cualquiera en la red podría leer los datos de los pacientes"_s));
        }
        if (c.Stored.isEmpty()) {
            EXPECT_FALSE(stored.has_value());
            EXPECT_TRUE(dialog.isVisible());
            continue;
        }
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->Server.Host, c.Host);
        EXPECT_EQ(stored->Server.SslMode, c.Stored);
    }
}

TEST(RegisterSettingsDialog, AStoredPlainModeIsAskedAgainWhenTheServerMovesToAnotherHost)
{
    TDialogsOverride seams;
    int asked = 0;
    Dialogs().Ask = [&](QWidget*, const QString&) {
        ++asked;
        return false;
    };
    TRegisterSettings current;
    current.UseServer = true;
    current.Server.Host = u"192.0.2.2"_s;
    current.Server.Database = u"clinica"_s;
    current.Server.User = u"recepcion"_s;
    current.Server.SslMode = u"prefer"_s;
    {
        TRegisterSettingsDialog dialog(current);
        dialog.accept();
        EXPECT_EQ(asked, 0);   // accepted when it was stored
    }
    TRegisterSettingsDialog dialog(current);
    Find<QLineEdit>(&dialog, "HostEdit")->setText(u"198.51.100.7"_s);
    dialog.show();
    dialog.accept();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
