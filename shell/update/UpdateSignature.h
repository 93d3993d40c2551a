#pragma once

// The check of a downloaded installer: its detached signature (SHA-256) must verify
// against the maker's public key, a PEM file. Nothing downloaded runs without it.

#include "foundation/Result.h"

#include <QByteArray>

Status VerifyDetachedSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKeyPem);
