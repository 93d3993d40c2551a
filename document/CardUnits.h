#pragma once

// The unit of card geometry: dots of the card printer, 300 to the inch.

namespace CardUnits {
constexpr int DotsPerInch = 300;
}
