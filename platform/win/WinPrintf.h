#pragma once

// printf-style formatting with the wide-character rules of the Windows C runtime,
// so that logs and texts read exactly as the original program wrote them:
//   %s and %ls  a wide string (QString),      %S and %hs  a narrow string,
//   %d %i %u %x %X %o  32 bits (also with l), %hd ... 16 bits, %I64d / %lld ... 64 bits,
//   %c a character, %f %e %g %E %G doubles,  %p a pointer as 16 upper-case hex digits.
// Arguments are typed, so a mismatch cannot read foreign memory: an integer given for
// %s prints its decimal value, a string given for %d prints 0.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

class PrintfArg
{
public:
    enum class Kind { Signed, Unsigned, Real, Text, Pointer };

    template<typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    PrintfArg(T v) : m_kind(Kind::Signed), m_int(static_cast<std::int64_t>(v)) {}
    template<typename T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    PrintfArg(T v) : m_kind(Kind::Unsigned), m_int(static_cast<std::int64_t>(v)) {}
    template<typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    PrintfArg(T v) : PrintfArg(static_cast<std::underlying_type_t<T>>(v)) {}
    PrintfArg(double v) : m_kind(Kind::Real), m_real(v) {}
    PrintfArg(float v) : m_kind(Kind::Real), m_real(v) {}
    PrintfArg(const QString &s) : m_kind(Kind::Text), m_text(s) {}
    PrintfArg(QStringView s) : m_kind(Kind::Text), m_text(s.toString()) {}
    PrintfArg(const char16_t *s) : m_kind(Kind::Text), m_text(s ? QString::fromUtf16(s) : QString()), m_null(!s) {}
    // Narrow texts are UTF-8 (ASCII in practice: library error texts).
    PrintfArg(const char *s) : m_kind(Kind::Text), m_text(s ? QString::fromUtf8(s) : QString()), m_null(!s) {}
    PrintfArg(const std::string &s) : m_kind(Kind::Text), m_text(QString::fromStdString(s)) {}
    PrintfArg(const QByteArray &s) : m_kind(Kind::Text), m_text(QString::fromUtf8(s)) {}
    PrintfArg(const void *p) : m_kind(Kind::Pointer), m_int(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p))) {}
    PrintfArg(std::nullptr_t) : m_kind(Kind::Pointer), m_int(0) {}

    Kind kind() const { return m_kind; }
    std::int64_t integer() const;
    double real() const;
    const QString &text() const { return m_text; }
    bool isNullText() const { return m_null; }

private:
    Kind m_kind;
    std::int64_t m_int = 0;
    double m_real = 0.0;
    QString m_text;
    bool m_null = false;
};

QString winFormatList(QStringView format, std::initializer_list<PrintfArg> args);

template<typename... Args>
QString winFormat(QStringView format, const Args &...args)
{
    return winFormatList(format, {PrintfArg(args)...});
}
