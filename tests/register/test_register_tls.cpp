// The TLS mode a clinic's server gets unless the user picks another: "require" for every host a
// network lies on the way to, "prefer" only for this computer's socket folder or loopback.
#include "PatientRegister.h"

#include <gtest/gtest.h>

namespace {

TEST(RegisterTls, TheDefaultModeRequiresEncryptionForEveryHostButThisComputer)
{
    const struct {
        const char* Host;
        const char* Mode;
    } cases[] = {
        {"192.0.2.2", "require"},
        {"10.0.0.5", "require"},
        {"bd.clinica.example", "require"},
        {"localhost.clinica.example", "require"},
        {"127.0.0.1.clinica.example", "require"},
        {"2001:db8::5", "require"},
        {"", "prefer"},
        {"localhost", "prefer"},
        {"LOCALHOST", "prefer"},
        {" localhost ", "prefer"},
        {"127.0.0.1", "prefer"},
        {"127.1.2.3", "prefer"},
        {"::1", "prefer"},
        {"/run/postgresql", "prefer"},
        {"@abstracto", "prefer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultSslMode(QString::fromUtf8(c.Host)), QString::fromUtf8(c.Mode)) << c.Host;
}

TEST(RegisterTls, OnlyModesThatMayGoUnencryptedAllowPlainText)
{
    const struct {
        const char* Mode;
        bool Plain;
    } cases[] = {{"disable", true},  {"allow", true},      {"prefer", true},
                 {"require", false}, {"verify-ca", false}, {"verify-full", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SslModeAllowsPlainText(QString::fromUtf8(c.Mode)), c.Plain) << c.Mode;
}

} // namespace
