#ifndef QUIPSTER_SHELL_VIEW_TEXT_BUFFER_H_
#define QUIPSTER_SHELL_VIEW_TEXT_BUFFER_H_

#include <QString>
#include <functional>
#include <string>

#include "document/qt/text_display.h"
#include "engine/text_encoding.h"
#include "shell/text_layout.h"

// The text of a text view: the bytes exactly as they were put in, their
// encoding, and what they show as, decoded for the screen into the
// CTextModel that the line breaker reads.
//
// The bytes never change here. Their decoding can be put off until it is
// first asked for, and then comes a piece at a time, as far as it is asked
// for: a text replaced before it is ever shown (the file as read, before the
// pass) costs nothing, and a long one shows before all of it is decoded.
// Shown() is the text decoded so far, which grows as the line breaker asks
// for more; Whole() decodes the rest first. Both are const: decoding changes
// when the text is worked out, never what it is.
//
// Refers to itself (its decoder reads its bytes), so it is neither copied
// nor moved. One thread.
class CViewTextBuffer {
 public:
  CViewTextBuffer() = default;
  CViewTextBuffer(const CViewTextBuffer&) = delete;
  CViewTextBuffer& operator=(const CViewTextBuffer&) = delete;

  // Takes `bytes`, leaving in it the bytes held before, and decodes them
  // whole at once. Out of memory it throws std::bad_alloc, holding and
  // showing what it held.
  void TakeDecoded(std::string& bytes, CTextEncoding encoding);
  // Takes `bytes`, leaving in it the bytes held before, and shows them at
  // once, decoded a piece at a time as far as they are asked for. Room for
  // the whole decoded text is set aside first: out of memory it throws
  // std::bad_alloc, holding and showing what it held.
  void TakeShown(std::string& bytes, CTextEncoding encoding);
  // Takes `bytes`, leaving in it the bytes held before, to be decoded when
  // first asked for; until then the text shown before stays.
  void TakeUndecoded(std::string& bytes, CTextEncoding encoding);
  // Takes `bytes` and their encoding, leaving in it the bytes held before,
  // and goes on showing the text shown now as far as it is decoded (the
  // rest of a long one is never decoded): for bytes that another text
  // replaces before they are ever shown.
  void TakeKeepingShown(std::string& bytes, CTextEncoding encoding);

  const std::string& Bytes() const { return m_bytes; }
  CTextEncoding Encoding() const { return m_encoding; }

  // The text as decoded so far: the rest follows as it is asked for
  // (CTextModel::DecodeThrough). Out of memory while decoding,
  // the text ends where the decoding stopped, the bytes kept whole.
  CTextModel& Shown() const;
  // The text decoded whole.
  const CTextModel& Whole() const;
  // Decodes one more piece of the text shown, for whoever decodes it a
  // little at a time; false once it is decoded whole.
  bool DecodeMore() const;
  // How much of the bytes of the text shown has been decoded, from 0 to 1;
  // 0 while the text waits to be decoded at all.
  double DecodedShare() const;
  // Whether the text shows as anything at all, told without decoding it:
  // only a UTF-8 byte-order mark alone shows as nothing.
  bool ShowsAnything() const;

  // Called when bytes taken undecoded start to be decoded, with the text
  // that was shown until then; Shown() is the new one.
  using CDecodingStarted = std::function<void(const QString& before)>;
  void SetDecodingListener(CDecodingStarted listener) { m_onDecodingStarted = std::move(listener); }

 private:
  std::string m_bytes;
  CTextEncoding m_encoding = CTextEncoding::kCp932;
  // While pending, m_model still holds the text shown before; once started,
  // it takes its pieces from m_pieces until complete.
  mutable CTextModel m_model;
  mutable bool m_bPending = false;
  mutable CTextPieces m_pieces;
  CDecodingStarted m_onDecodingStarted;

  // The source of m_model while it takes its pieces from m_pieces.
  bool NextPiece(QString& text) const;
};

#endif  // QUIPSTER_SHELL_VIEW_TEXT_BUFFER_H_
