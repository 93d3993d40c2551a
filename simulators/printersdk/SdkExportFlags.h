#pragma once

// Marks of the export list (SdkExports.def).

enum SdkSlotFlag : unsigned {
    SdkRequired = 0,
    // The slot may stay unbound without failing the load.
    SdkOptional = 1,
    // The modular printer's library binds this slot only in its second pass.
    SdkSecondPassOnly = 2,
    // Required, but left out of the list of missing functions the operator is shown.
    SdkNeverListed = 4,
};

// The library that carries an export.
enum class SdkLibrary { Comm2, Comm60 };
