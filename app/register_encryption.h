// "Cifrar registro…" (the passphrase asked twice, the recovery key shown once) and "Cambiar
// contraseña…" for the register window, every question through the dialog seam.
#pragma once

class QWidget;
class TRegisterSession;

// "Cifrar registro…" on the usual SQLite register of `session`. False when the user gave up.
bool EncryptRegisterAsking(TRegisterSession& session, QWidget* parent);
// "Cambiar contraseña…" of the encrypted SQLite register of `session`. False when the user gave up.
bool ChangePassphraseAsking(TRegisterSession& session, QWidget* parent);
