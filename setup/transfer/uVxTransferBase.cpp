// Collaborators shared by the HTTP and FTP masters.
#include "transfer/uVxTransferBase.h"

#include "common/VxError.h"
#include "validator/uVxValidatorMaster.h"
#include "validator/uVxVariableNames.h"

namespace vx {

TVxValidatorMaster& TVxTransferBase::Validator() const {
  if (!validator_) Raise("ValidatorMaster no disponible.");
  return *validator_;
}

void TVxTransferBase::SetLastText(const std::string& text) const {
  Validator().SetVariable(kVarLastText, text);
}

}  // namespace vx
