#pragma once

// The cards a printer has, kept in the list beside their project until their results
// are recorded: the worker adds a card before it hands it over, the result recorder
// takes it out. A card is known by its record, printer and Print press; handed over
// again (a Retry), it is listed again, and each result takes out the earliest listing.
// What a killed program leaves listed is marked and named at the next open, but for a
// failed card, whose mark the open clears. Safe to
// call from any thread. A card costs the list one wait for the disk: its hand-over
// rewrites the list whole; a result is only noted after it (see HandedCardsFile::note).
// The list is read whole only when another hand changed it since (the open, Clear
// Printed Mark); one that cannot be read is set aside under a name that says so before
// the card is listed, never written over.

class VantaPrintJob;

namespace HandedCards {

// The card joins its project's list. A list that cannot be written is told to the
// operator at once (once until it can be written again), before the card goes on;
// false then.
bool handedOver(const VantaPrintJob &job);
// The card's result is recorded: its earliest listing leaves the list.
void settled(const VantaPrintJob &job);
// The card came out but its mark could not be written: it stays listed, as printed,
// until the next open writes the mark.
void keptPrinted(const VantaPrintJob &job);
// The card failed: it stays listed, as failed, until its mark's clear is written
// (settled), so an open after a kill between clears a mark still there.
void failed(const VantaPrintJob &job);
// The card failed and the card database refused to clear its mark: it stays listed as
// failed (listed again if it had gone), as an open leaves such a card, so the next open
// clears the mark. False when the list could not be written.
bool keptFailed(const VantaPrintJob &job);

} // namespace HandedCards
