#pragma once

// The check of a downloaded installer: its detached signature (SHA-256, an RSA or EC
// key) must verify against the maker's public key, a PEM file. What is signed is the
// installer's version text and a line feed, then the installer's bytes: an older
// installer, signed for its own version, cannot be offered as a newer one. Nothing
// downloaded runs without it.

#include "foundation/Result.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// The bytes signed ahead of the installer of that version.
QByteArray SignedVersionLine(const QString &version);

Status VerifyDetachedSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKeyPem);
// The same over prefix followed by what the device gives, read in blocks.
Status VerifyDetachedSignature(const QByteArray &prefix, QIODevice &data, const QByteArray &signature,
                               const QByteArray &publicKeyPem);
