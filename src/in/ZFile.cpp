// Reading an Idraw drawing into shapes.
//
// A drawing is outside input: whatever the file holds, reading it ends
// with a list of shapes or with a KorvalError. Every count and coordinate
// is taken as a bound on what is read, never on what is allocated (points
// are appended one by one as they are read), numbers are kept within
// +-kCoordLimit, and texts grow as needed.
#include "ZFile_Class.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Tool_ExtVar.h"

// ---- The character reader ---------------------------------------------------------

int ZFile::OpenRead(const char* nm) {
  // Returns 0 when the file cannot be opened. Otherwise primes the reader: from here on carcour
  // holds the next unread character, or EOF, and the reading methods test it before they fetch
  // another.
  descriptor = std::fopen(nm, "rb");
  if (!descriptor) return 0;
  name = nm;
  motcour[0] = 0;
  carcour = std::fgetc(descriptor);
  return 1;
}

void ZFile::Close() {
  if (descriptor) std::fclose(descriptor);
  descriptor = nullptr;
  // With EOF in carcour, a later Skip, ReadChar or ReadWord stops at its first test and does not
  // touch the closed stream.
  carcour = EOF;
}

void ZFile::Skip() {
  while (carcour != EOF && std::isspace(carcour)) carcour = std::fgetc(descriptor);
}

int ZFile::ReadChar(char& c) {
  if (carcour == EOF) {
    c = 0;
    return 0;
  }
  c = static_cast<char>(carcour);
  carcour = std::fgetc(descriptor);
  return 1;
}

int ZFile::SkipReadChar(char& c) {
  Skip();
  return ReadChar(c);
}

// '-', '.' and '%' are not word characters, so "-12.5" comes out of ReadWord as four words: "-",
// "12", "." and "5". ReadInt and ReadReal put the pieces back together.
static bool WordChar(int c) { return c != EOF && (std::isalnum(c) || c == '_'); }

// Takes a run of word characters or, failing that, one single character, which may be a blank
// since nothing is skipped here. size must be at least 1 for the closing zero.
int ZFile::ReadWord(char* w, size_t size) {
  size_t n = 0;
  w[0] = 0;
  if (carcour == EOF) return 0;
  if (!WordChar(carcour)) {
    if (size > 1) w[n++] = static_cast<char>(carcour);
    w[n] = 0;
    carcour = std::fgetc(descriptor);
    return 1;
  }
  while (WordChar(carcour)) {
    // Characters that do not fit are dropped but still consumed, so the next read starts after the
    // whole word and not in its middle.
    if (n + 1 < size) w[n++] = static_cast<char>(carcour);
    carcour = std::fgetc(descriptor);
  }
  w[n] = 0;
  return 1;
}

int ZFile::SkipReadWord(char* w, size_t size) {
  Skip();
  return ReadWord(w, size);
}

// Leaves the reader just after the first occurrence of w. When w does not occur, the rest of the
// file has been consumed.
int ZFile::ReadUntil(const char* w) {
  size_t n = std::strlen(w);
  if (n == 0) return 1;
  if (n >= sizeof motcour) return 0;
  // motcour holds the last n characters read, oldest first.
  size_t have = 0;
  char c;
  while (ReadChar(c)) {
    if (have < n) {
      motcour[have++] = c;
    } else {
      std::memmove(motcour, motcour + 1, n - 1);
      motcour[n - 1] = c;
    }
    if (have == n && std::memcmp(motcour, w, n) == 0) {
      motcour[n] = 0;
      return 1;
    }
  }
  motcour[have] = 0;
  return 0;
}

// Digits of w as a number, saturated at the coordinate limit.
static int Decimal(const char* w) {
  // Stops at the first character that is no digit, so an empty word gives 0. The limit is tested
  // after each digit, which keeps v far from overflow however long the number is.
  long long v = 0;
  for (const char* p = w; std::isdigit(static_cast<unsigned char>(*p)); p++) {
    v = v * 10 + (*p - '0');
    if (v > kCoordLimit) return kCoordLimit;
  }
  return static_cast<int>(v);
}

int ZFile::ReadInt() {
  char w[128];
  // The fraction is read and dropped, so "-12.7" gives -12. A word that is no number gives 0 and
  // is consumed.
  SkipReadWord(w, sizeof w);
  int sign = 1;
  if (std::strcmp(w, "-") == 0) {
    sign = -1;
    ReadWord(w, sizeof w);
  }
  int v = Decimal(w);
  if (carcour == '.') {
    ReadWord(w, sizeof w);  // "."
    // The test leaves the blank after a number such as "12." unread.
    if (WordChar(carcour)) ReadWord(w, sizeof w);
  }
  return sign * v;
}

double ZFile::ReadReal() {
  char w[128];
  std::string text;
  SkipReadWord(w, sizeof w);
  if (std::strcmp(w, "-") == 0) {
    text = "-";
    ReadWord(w, sizeof w);
  }
  text += w;
  if (carcour == '.') {
    ReadWord(w, sizeof w);
    text += ".";
    if (WordChar(carcour)) {
      ReadWord(w, sizeof w);
      text += w;
    }
  }
  double v = std::strtod(text.c_str(), nullptr);
  // strtod gives an infinity for a number too large and accepts words such as "nan"; both become 0
  // here, so no such value reaches the matrix.
  return std::isfinite(v) ? v : 0.0;
}

void ZFile::ReadTrailer(double& t0, double& t1, double& t2, double& t3, double& t4, double& t5) {
  t0 = 1, t1 = 0, t2 = 0, t3 = 1, t4 = 0, t5 = 0;
  if (!ReadUntil("%I t")) return;
  char w[128];
  SkipReadWord(w, sizeof w);
  if (w[0] == 'u') return;
  t0 = ReadReal();
  t1 = ReadReal();
  t2 = ReadReal();
  t3 = ReadReal();
  t4 = ReadReal();
  t5 = ReadReal();
  SkipReadWord(w, sizeof w);  // "]"
  SkipReadWord(w, sizeof w);  // "concat"
}

static int Clamp(double v) {
  // Converting a double outside the range of int is undefined, so the bounds are applied before
  // the cast. NaN compares false with both limits and needs this test of its own.
  if (!std::isfinite(v)) return 0;
  if (v > kCoordLimit) return kCoordLimit;
  if (v < -kCoordLimit) return -kCoordLimit;
  return static_cast<int>(v);
}

int Transform(int x, int y, double ta, double tb, double tc) {
  // Computed in double, so large coordinates cannot overflow an int before Clamp.
  return Clamp(static_cast<double>(y) * tb + static_cast<double>(x) * ta + tc);
}

// ---- Objects ------------------------------------------------------------------------

namespace {
// The reading of one object, with the end of file checked after each
// field: a drawing that stops inside an object is refused.
struct ObjectReader {
  ZFile& f;
  double t[6] = {1, 0, 0, 1, 0, 0};

  [[noreturn]] void Truncated() {
    // KorvalError must not come back here: returning from a noreturn function is undefined, and
    // the callers go on as if the read had succeeded.
    KorvalError(837, "Schematic::GetFromFile", "The drawing ends inside an object");
  }
  void Until(const char* w) {
    if (!f.ReadUntil(w)) Truncated();
  }
  int Int() {
    // Blanks are skipped first so that a file ending in them is seen as ended; ReadInt alone would
    // return 0 for it.
    f.Skip();
    if (f.carcour == EOF) Truncated();
    return f.ReadInt();
  }
  // The type is written ::Brush because this method hides its name inside the struct.
  void Brush(::Brush& b) {
    Until("%I b");
    b.pattern = Int();
    b.thickness = Int();
    char w[128];
    f.SkipReadWord(w, sizeof w);
    b.leftarrow = w[0] == '1';
    f.SkipReadWord(w, sizeof w);
    b.rightarrow = w[0] == '1';
    if (f.carcour == EOF) Truncated();
  }
  void Trailer() {
    Until("%I t");
    char w[128];
    f.SkipReadWord(w, sizeof w);
    if (f.carcour == EOF) Truncated();
    t[0] = 1, t[1] = 0, t[2] = 0, t[3] = 1, t[4] = 0, t[5] = 0;
    // A word starting with 'u' means no matrix follows, and the identity set above stays. Any
    // other word is taken as the opening of the matrix and six numbers are read.
    if (w[0] == 'u') return;
    for (double& v : t) {
      f.Skip();
      if (f.carcour == EOF) Truncated();
      v = f.ReadReal();
    }
    f.SkipReadWord(w, sizeof w);
    f.SkipReadWord(w, sizeof w);
  }
  void ReadPoint(Path* p) {
    int x = Int();
    int y = Int();
    // With t = {2, 0, 0, 2, 5, 7}, the point (10, 20) becomes (10*2 + 20*0 + 5, 10*0 + 20*2 + 7) =
    // (25, 47).
    p->Append(Transform(x, y, t[0], t[2], t[4]), Transform(x, y, t[1], t[3], t[5]));
  }
  void Points(Path* p, int n) {
    // n comes from the file: zero or less reads nothing, and a count larger than the data ends in
    // Truncated at the end of file.
    for (int i = 0; i < n; i++) ReadPoint(p);
  }
  // The text between "(" and the final ")": a backslash makes the next
  // character literal; ")" followed by a line end and "]" ends the text,
  // ")" followed by a line end and "(" starts a new line of it.
  std::string TextBody() {
    Until("(");
    std::string s;
    char c;
    for (;;) {
      if (!f.ReadChar(c)) Truncated();
      if (c == '\\') {
        if (!f.ReadChar(c)) Truncated();
        s += c;
      } else if (c == ')') {
        // Both characters are consumed, the "(" of a next line included. So (ab), a line end,
        // (c\)d), a line end and ] give "ab", a newline and "c)d".
        char nl, next;
        if (!f.ReadChar(nl) || !f.ReadChar(next)) Truncated();
        if (next == ']') return s;
        s += '\n';
      } else {
        s += c;
      }
    }
  }
};
}  // namespace

static Font ReadFont(ObjectReader& r) {
  ZFile& f = r.f;
  r.Until("/");
  char w[128];
  f.ReadWord(w, sizeof w);
  if (std::strcmp(w, "Courier") != 0) KorvalError(739, "GetFromFile", "Use only courier fonts");
  f.SkipReadWord(w, sizeof w);
  // Without a "-", the word just read is already the size. The style is not looked at: the size
  // alone picks the font, and sizes other than 8, 10 and 12 fall back to Courier8.
  if (std::strcmp(w, "-") == 0) {
    f.SkipReadWord(w, sizeof w);  // the style
    f.SkipReadWord(w, sizeof w);
  }
  if (f.carcour == EOF) r.Truncated();
  if (std::strcmp(w, "8") == 0) return Courier8;
  if (std::strcmp(w, "10") == 0) return Courier10;
  if (std::strcmp(w, "12") == 0) return CourierBold12;
  return Courier8;
}

static Schematic* ReadObject(ZFile& f, const char* kind) {
  ObjectReader r{f};
  // Texts carry no brush and are handled apart. For the other kinds the brush, the matrix and the
  // coordinates must be read in that order, since Until only moves forward and ReadPoint needs the
  // matrix.
  if (std::strcmp(kind, "Text") == 0) {
    Font font = ReadFont(r);
    r.Trailer();
    Text* tx = new Text(font, "", Clamp(r.t[4]), Clamp(r.t[5]));
    tx->text = r.TextBody();
    return tx;
  }
  Schematic* s = nullptr;
  ::Brush b;
  r.Brush(b);
  r.Trailer();
  r.Until("%I");
  if (std::strcmp(kind, "Line") == 0 || std::strcmp(kind, "Rect") == 0) {
    s = kind[0] == 'L' ? static_cast<Schematic*>(new Line(0, 0, 0, 0))
                       : static_cast<Schematic*>(new Rect(0, 0, 0, 0));
    s->Clear();
    r.Points(s, 2);
  } else if (std::strcmp(kind, "Circ") == 0 || std::strcmp(kind, "Elli") == 0) {
    if (kind[0] == 'C') {
      Circ* c = new Circ(0, 0, 0);
      c->Clear();
      r.ReadPoint(c);
      c->radius = r.Int();
      s = c;
    } else {
      Elli* e = new Elli(0, 0, 0, 0);
      e->Clear();
      r.ReadPoint(e);
      e->hradius = r.Int();
      e->vradius = r.Int();
      s = e;
    }
  } else {
    // The last branch needs no test: GetFromFile lets through only the names in KnownKind, and
    // MLine is the one left.
    if (std::strcmp(kind, "Poly") == 0)
      s = new Poly;
    else if (std::strcmp(kind, "BSpl") == 0)
      s = new BSpl;
    else if (std::strcmp(kind, "CBSpl") == 0)
      s = new CBSpl;
    else
      s = new MLine;
    r.Points(s, r.Int());
  }
  s->brush = b;
  return s;
}

static bool KnownKind(const char* k) {
  // Keep in step with ReadObject: a name added here without a branch there would be read as an
  // MLine.
  static const char* const kinds[] = {"Line",  "Rect", "Text", "MLine", "BSpl",
                                      "CBSpl", "Poly", "Circ", "Elli"};
  for (const char* known : kinds)
    if (std::strcmp(k, known) == 0) return true;
  return false;
}

void GetFromFile(const char* nm, SchematicList* sl) {
  ZFile f;
  if (!f.OpenRead(nm)) KorvalError(789, "GetFromFile", "Unable to open file");
  if (!f.ReadUntil("Idraw")) KorvalError(788, "GetFromFile", "not an Idraw drawing");
  // The outer picture, then every object in it.
  if (!f.ReadUntil("Begin")) {
    // A drawing without any picture is no error; the list is left as it was.
    f.Close();
    return;
  }
  // The search also passes over whatever ReadObject left unread of the object before. Shapes are
  // appended in file order.
  while (f.ReadUntil("Begin")) {
    char w[128];
    f.SkipReadWord(w, sizeof w);  // "%"
    f.SkipReadWord(w, sizeof w);  // "I"
    f.SkipReadWord(w, sizeof w);
    if (!KnownKind(w)) {
      if (f.carcour == EOF && !w[0])
        KorvalError(837, "Schematic::GetFromFile", "The drawing ends inside an object");
      std::snprintf(errst, sizeof errst, "%.100s Strange shape", w);
      KorvalError(837, "Schematic::GetFromFile", errst);
    }
    sl->Append(ReadObject(f, w));
  }
  f.Close();
}
