#include "shell/view_text_buffer.h"

#include <new>
#include <utility>

#include "engine/utf8.h"

void CViewTextBuffer::TakeDecoded(std::string& bytes, CTextEncoding encoding) {
  // What may run out of memory comes first: failing, the buffer keeps its text.
  CTextModel model;
  model.Assign(DecodeText(bytes, encoding));
  m_bytes.swap(bytes);
  m_encoding = encoding;
  m_model = std::move(model);
  m_bPending = false;
  m_pieces = CTextPieces();
}

void CViewTextBuffer::TakeShown(std::string& bytes, CTextEncoding encoding) {
  CTextModel model;
  model.Assign([this](QString& text) { return NextPiece(text); }, static_cast<qsizetype>(bytes.size()));
  m_bytes.swap(bytes);
  m_encoding = encoding;
  m_pieces = CTextPieces(m_bytes, m_encoding);
  m_model = std::move(model);
  m_bPending = false;
}

void CViewTextBuffer::TakeUndecoded(std::string& bytes, CTextEncoding encoding) {
  m_bytes.swap(bytes);
  m_encoding = encoding;
  m_bPending = true;
  m_pieces = CTextPieces();  // it read the bytes that went
}

void CViewTextBuffer::TakeKeepingShown(std::string& bytes, CTextEncoding encoding) {
  // Ended where it is decoded, what is shown no longer reads from the bytes
  // that go.
  Shown().EndAtDecoded();
  m_pieces = CTextPieces();
  m_bytes.swap(bytes);
  m_encoding = encoding;
}

CTextModel& CViewTextBuffer::Shown() const {
  if (!m_bPending) return m_model;
  m_bPending = false;
  QString before = std::move(m_model.text);
  m_pieces = CTextPieces(m_bytes, m_encoding);
  try {
    m_model.Assign([this](QString& text) { return NextPiece(text); }, static_cast<qsizetype>(m_bytes.size()));
  } catch (const std::bad_alloc&) {
    m_model.Assign(QString());
  }
  if (m_onDecodingStarted) m_onDecodingStarted(before);
  return m_model;
}

const CTextModel& CViewTextBuffer::Whole() const {
  CTextModel& model = Shown();
  model.Complete();
  return model;
}

bool CViewTextBuffer::NextPiece(QString& text) const {
  constexpr std::size_t kPieceBytes = 64 * 1024;
  try {
    return m_pieces.DecodeMore(text, kPieceBytes);
  } catch (const std::bad_alloc&) {
    // Out of memory in the middle of drawing: the text shows only as far
    // as it was decoded, its bytes kept, rather than the program ending.
    return false;
  }
}

bool CViewTextBuffer::DecodeMore() const {
  CTextModel& model = Shown();
  model.DecodeThrough(model.text.size());
  return !model.IsComplete();
}

double CViewTextBuffer::DecodedShare() const {
  if (m_bPending) return 0.0;
  return m_model.IsComplete() ? 1.0 : m_pieces.DecodedShare();
}

bool CViewTextBuffer::ShowsAnything() const {
  if (!m_bPending && m_model.IsComplete()) return !m_model.text.isEmpty();
  return !m_bytes.empty() && !(EncodingInfo(m_encoding).textEncoding == CTextEncoding::kUtf8 && m_bytes == kUtf8ByteOrderMark);
}
