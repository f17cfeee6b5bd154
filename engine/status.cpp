/*
 * Defines the status members that copy, read or change the heap state, each taking a null pointer
 * to mean OK.
 */
#include "engine/status.h"

namespace {

// path() and detail() return references, so an OK status needs a string that outlives the call.
const std::string kNothing;

}  // namespace

CStatus::CStatus(const CStatus& other)
    : m_state(other.m_state ? std::make_unique<CState>(*other.m_state) : nullptr) {}

CStatus& CStatus::operator=(const CStatus& other) {
  if (this != &other) m_state = other.m_state ? std::make_unique<CState>(*other.m_state) : nullptr;
  return *this;
}

CStatus::~CStatus() = default;

const std::string& CStatus::path() const { return m_state ? m_state->path : kNothing; }

const std::string& CStatus::detail() const { return m_state ? m_state->detail : kNothing; }

CStatus CStatus::WithPath(std::string path) && {
  if (m_state) m_state->path = std::move(path);
  return std::move(*this);
}
