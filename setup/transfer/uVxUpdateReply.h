// Replies of the update site written into version nodes. Reading the replies
// themselves is common/VxServerReply.h.
#pragma once
#include <string>

#include "common/VxServerReply.h"

namespace vx {

class TVxVersionNode;

// Writes the record's FTP fields into the node (and AppCode when the first
// field is a program code); an empty PackFolder becomes downloadFolder.
void ApplyFtpRecord(const TVxFtpRecord& record, bool firstIsVersion,
                    const std::string& downloadFolder, TVxVersionNode& node);

}  // namespace vx
