#include "register_session.h"

TRegisterSession::TOpener TRegisterSession::SqliteOpener(const QString& file)
{
    return [file] { return TPatientRegister::OpenSqlite(file); };
}

TRegisterSession::TRegisterSession(QObject* parent)
    : QObject(parent), FUsualOpener([] { return TPatientRegister::OpenSqlite(TPatientRegister::DefaultFile()); }),
      FOpener(FUsualOpener)
{
}

TRegisterSession::~TRegisterSession() = default;

TPatientRegister& TRegisterSession::Register()
{
    if (!FRegister)
        FRegister = FOpener();
    return *FRegister;
}

void TRegisterSession::Close()
{
    FRegister.reset();
}

void TRegisterSession::SetUsual(TOpener opener)
{
    FUsualOpener = std::move(opener);
    OpenUsual();
}

void TRegisterSession::OpenUsual()
{
    Install(FUsualOpener, true, nullptr);
}

void TRegisterSession::OpenSqliteFile(const QString& file)
{
    std::unique_ptr<TPatientRegister> opened = TPatientRegister::OpenSqlite(file);
    Install(SqliteOpener(file), false, std::move(opened));
}

void TRegisterSession::Install(TOpener opener, bool usual, std::unique_ptr<TPatientRegister> opened)
{
    // The old connection closes before anything shown from it is read again from the new one.
    FRegister.reset();
    FRegister = std::move(opened);
    FOpener = std::move(opener);
    FUsual = usual;
    emit Replaced();
}
