#pragma once

// The cards a printer has, kept in the list beside their project until their results
// are recorded: the worker adds a card before it hands it over, the result recorder
// takes it out. What a killed program leaves listed is named at the next open. Safe to
// call from any thread; each change rewrites the list whole.

class VantaPrintJob;

namespace HandedCards {

// The card joins its project's list; false (logged) when the list could not be written.
bool handedOver(const VantaPrintJob &job);
// The card's result is recorded: it leaves the list.
void settled(const VantaPrintJob &job);

} // namespace HandedCards
