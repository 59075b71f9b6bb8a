// Parameter texts as the UART connector reads them: kind test, line settings, transmit prefix.
#include "support/MemoryBlock.h"
#include "transport/CommunicationParameters.h"
#include "transport/ConnectorFactory.h"
#include "transport/UARTLineParameters.h"
#include "transport/UARTWorkerThreads.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The string keeps zero bytes from the input, but c_str() readers stop at the first one, so
    // anything after it is not exercised.
    std::string text(reinterpret_cast<const char*>(data), size);
    MatchConnectorKind(text.c_str());
    CCommunicationParameters parameters;
    // The result is ignored on purpose: the calls below must also cope with whatever a rejected
    // text leaves in the parameters.
    parameters.Parse(text.c_str());
    platform::SerialLineSettings settings;
    ApplyLineParameters(parameters, &settings);
    uint32_t readSize = ReaderReadSize(&parameters);
    if (readSize < 1 || readSize > 1024) {
        std::abort();
    }
    std::string error;
    std::unique_ptr<CMemoryBlock> prefix(BuildTxPrefix(parameters, &error));
    // A null prefix is acceptable with or without an error. A block that is returned must come
    // with an empty error and hold 1 to kMaxTxPrefixBytes bytes.
    if (prefix != nullptr &&
        (!error.empty() || prefix->GetLength() == 0 || prefix->GetLength() > kMaxTxPrefixBytes)) {
        std::abort();
    }
    return 0;
}
