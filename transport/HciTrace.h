// The trace of one program's HCI link: every packet that crosses it, in both directions, as a
// record of a btsnoop file. Bytes come in as the link moves them, in pieces of any size; each
// direction is cut into packets by its own H4 framer, so a packet that took several reads is one
// record. Bytes that do not frame (line noise, a stray byte) are recorded as they came, a run of
// them as one record when the next packet starts or the stream ends, whatever the pieces they
// were read in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "transport/BtsnoopFile.h"
#include "transport/H4Framer.h"

enum class HciDirection {
    HostToController,  // commands and data the host sends
    ControllerToHost,  // events and data the host receives
};

class CHciTrace {
  public:
    // program names the program in the line that reports a failed write.
    explicit CHciTrace(std::string program) : m_program(std::move(program)) {}
    CHciTrace(const CHciTrace&) = delete;
    CHciTrace& operator=(const CHciTrace&) = delete;
    // Records what is still half framed.
    ~CHciTrace();

    // Opens the btsnoop file. Error text, or "".
    std::string Open(const std::string& path);

    // Records the bytes that just crossed the link in that direction. A write that fails ends
    // the trace with one line on standard error; the link goes on untraced.
    void Record(HciDirection direction, const uint8_t* bytes, size_t count);
    // The link started afresh (closed, reopened): whatever is half framed in either direction is
    // recorded as it came, and framing starts anew.
    void EndOfStream();

    bool IsRecording() const { return m_file.IsOpen(); }

  private:
    CH4Framer& FramerFor(HciDirection direction);
    void Write(HciDirection direction, const CH4Framer::Bytes& unit);

    std::string m_program;
    CBtsnoopFile m_file;
    CH4Framer m_toController{kH4Command, kH4AclData};
    CH4Framer m_toHost{kH4Event, kH4AclData};
};

// The trace a program keeps when path names a file (null or empty: none). When the file cannot
// be used, one line "<program>: <reason>; running untraced" goes to standard error and there is
// no trace: the program runs as it would without one.
std::unique_ptr<CHciTrace> OpenHciTrace(const char* path, const char* program);
