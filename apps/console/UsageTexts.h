// Usage texts of every command and the help listing.
#pragma once

// Which command a usage text belongs to.
enum class UsageId {
    Reset,
    LoopbackMode,
    LeTestEnd,
    Download,
    ReadBdaddr,
    ReadName,
    OtpWriteWord,
    InputCommand,
    LeReceiverTest,
    LeEnhencedReceiverTest,
    LeTransmitterTest,
    LeEnhencedTransmitterTest,
    TxTest,
    RxTest,
    SetTxFrequencyArm,
};

// Prints the usage line of a command and, with details, its explanation lines.
void PrintUsage(UsageId command, bool details);

// The banner and every usage line without details.
void PrintHelpListing();
