#pragma once
// Single-precision values that the instrument sends as eight hexadecimal digits.

#include <QString>

#include <stdexcept>

namespace modHexSingle {

class HexFieldError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The eight digits are the four bytes of an IEEE 754 single, most significant pair first:
// "41200000" gives 10.0. Throws HexFieldError when a byte pair is empty or not hexadecimal.
float HexToSingle(const QString& hex);

}  // namespace modHexSingle
