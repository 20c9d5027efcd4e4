/* The placement file parser: positions for the variables of nodes and
 * blocs, read after the Lustre program by the same lexer. It builds the
 * syntax tree under zaccroot with the tree constructors of the Lustre
 * grammar; net construction later hands each node's body to the node of
 * the same name.
 *
 * Its symbols carry the prefix zz (zzparse, zzlval, ZZSTYPE) and its token
 * names the prefix ZZ_, so that this parser's header and the Lustre
 * parser's header can be included in the same file. Token codes are the
 * lexer's and equal those of the Lustre grammar.
 *
 * Operator precedence differs from the Lustre grammar: comparisons bind
 * loosest and do not chain, and "xor", "=>" and "or" share one level.
 */
%define api.prefix {zz}
%define api.token.prefix {ZZ_}

%code requires {
#include "AbstractTree_Type.h"
}

%code {
#include "AbstractTree_ExtVar.h"
#include "LexicalAnalysis.h"

/* The token numbers declared below are the scanner's. */
#define KORVAL_TOKEN(name, code, text) static_assert(ZZ_##name == code && LEX_##name == code, #name);
#include "Tokens.def"
#undef KORVAL_TOKEN

static int zzlex();
static void zzerror(const char* message);

/* The parser stack starts with 200 entries and doubles as the nesting
   grows: only a failure to get the memory for it ends the parse, with the
   error "memory exhausted". 2^28 entries is a bound that the stack's size
   in bytes cannot overflow. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 268435456L
}

%union {
  const char* text;
  yaccnode* node;
}

%token AND 258 "and"
%token ARROW 259 "->"
%token ASSERT 260 "assert"
%token AT 261 "at"
%token BLOC 262 "bloc"
%token <text> BOOL 263 "bool"
%token CONST 264 "const"
%token CURRENT 265 "current"
%token DIV 266 "div"
%token ELSE 267 "else"
%token FROM 268 "from"
%token FUNCTION 269 "function"
%token <text> FALSE 270 "false"
%token GTE 271 ">="
%token <text> INTEGER 272
%token <text> IDENT 273
%token IF 274 "if"
%token INSIDE 275 "inside"
%token <text> INT 276 "int"
%token LTE 277 "<="
%token LET 278 "let"
%token LENGTH 279 "length"
%token MOD 280 "mod"
%token NEQ 281 "<>"
%token NEAR 282 "near"
%token NODE 283 "node"
%token EXTERN 284 "extern"
%token UNSAFE 285 "unsafe"
%token NOT 286 "not"
%token OR 287 "or"
%token POWER 288 "**"
%token <text> PRAGMA 289
%token PRE 290 "pre"
%token <text> REALNUM 291
%token <text> REAL 292 "real"
%token RETURNS 293 "returns"
%token STEP 294 "step"
%token TEL 295 "tel"
%token TYPE 296 "type"
%token THEN 297 "then"
%token <text> TRUE 298 "true"
%token DOTDOT 299 ".."
%token VAR 300 "var"
%token WHEN 301 "when"
%token WITH 302 "with"
%token XOR 303 "xor"
%token IMPL 304 "=>"
%token EQUA 305 "equa"
%token FBY 306 "fby"
%token DOTPERCENT 307 ".%"

/* Loosest first. */
%precedence ELSE
%nonassoc '=' NEQ '<' LTE GTE '>'
%left '|'
%left XOR IMPL OR
%left AND
%precedence NOT
%left '+' '-'
%left '*' '/' '%' MOD DIV
%left POWER
%precedence UMINUS INT REAL LENGTH
%left '^'
%precedence '[' '{'

%type <node> placement_file pdecl_list pdecl pnode_or_bloc pnode pbloc
%type <node> pheader pname pbody pequation_list pequation pleft pleft_items
%type <node> pbracket_left pleft_item pindex_list pindex pcoord pstep pexpr
%type <node> pexpr_or_tuple pconstant ptuple pplacement

%start placement_file

%%

placement_file
  : %empty     { $$ = UEdge(YLuxFile, nullptr); }
  | pdecl_list { $$ = UEdge(YLuxFile, $1); }
  ;

pdecl_list
  : pdecl            { $$ = $1; }
  | pdecl_list pdecl { $$ = AddList($1, $2); }
  ;

pdecl
  : pnode_or_bloc { $$ = $1; }
  ;

pnode_or_bloc
  : pnode { $$ = $1; }
  | pbloc { $$ = $1; }
  ;

terminator
  : %empty
  | ';'
  | '.'
  | ','
  ;

pnode
  : "node" pheader pbody terminator { $$ = TEdge(YNodeDecl, $2, nullptr, $3); }
  ;

pbloc
  : "bloc" pheader pbody terminator { $$ = TEdge(YBlocDecl, $2, nullptr, $3); }
  ;

pheader
  : pname terminator { $$ = QEdge(YHeader, $1, nullptr, nullptr, nullptr); }
  ;

pname
  : IDENT { $$ = Leaf(YIdent, $1); }
  ;

pbody
  : "let" "tel"                { $$ = nullptr; }
  | "let" pequation_list "tel" { $$ = $2; }
  | error "tel"                { $$ = nullptr; }
  ;

pequation_list
  : pequation                { $$ = $1; }
  | pequation_list pequation { $$ = AddList($1, $2); }
  ;

pequation
  : pleft "at" pplacement ';' { $$ = BEdge(YPlaceEquation, $1, $3); }
  | pleft "near" pcoord ';'   { $$ = BEdge(YPrePlaceEquation, $1, $3); }
  | error ';'                 { $$ = nullptr; }
  ;

pleft
  : pleft_item    { $$ = $1; }
  | pbracket_left { $$ = $1; }
  ;

pleft_items
  : pleft_item                 { $$ = $1; }
  | pbracket_left              { $$ = $1; }
  | pleft_items ',' pleft_item { $$ = AddList($1, $3); }
  ;

pbracket_left
  : '[' pleft_items ']'     { $$ = UEdge(YStruct, $2); }
  | '[' pleft_items ',' ']' { $$ = UEdge(YStruct, $2); }
  ;

pleft_item
  : IDENT                          { $$ = Leaf(YIdent, $1); }
  | pleft_item '[' pindex_list ']' { $$ = BEdge(YSelect, $1, $3); }
  ;

pindex_list
  : pindex                 { $$ = $1; }
  | pindex_list ',' pindex { $$ = AddList($1, $3); }
  ;

pindex
  : pexpr                    { $$ = $1; }
  | pexpr ".." pexpr pstep   { $$ = TEdge(YEnum, $1, $3, $4); }
  ;

pcoord
  : '(' pindex ',' pindex ')' { $$ = BEdge(Coord, $2, $4); }
  ;

pstep
  : %empty       { $$ = nullptr; }
  | "step" pexpr { $$ = $2; }
  ;

pexpr
  : pconstant                                { $$ = $1; }
  | IDENT                                    { $$ = Leaf(YIdent, $1); }
  | "not" pexpr                              { $$ = UEdge(YNot, $2); }
  | '-' pexpr %prec UMINUS                   { $$ = UEdge(YUMinus, $2); }
  | "int" pexpr                              { $$ = UEdge(YInt, $2); }
  | "real" pexpr                             { $$ = UEdge(YReel, $2); }
  | "if" pexpr "then" pexpr "else" pexpr     { $$ = TEdge(YCond, $2, $4, $6); }
  | "with" pexpr "then" pexpr "else" pexpr   { $$ = TEdge(YWith, $2, $4, $6); }
  | pexpr "xor" pexpr                        { $$ = BEdge(YXor, $1, $3); }
  | pexpr "=>" pexpr                         { $$ = BEdge(YImp, $1, $3); }
  | pexpr "or" pexpr                         { $$ = BEdge(YOr, $1, $3); }
  | pexpr "and" pexpr                        { $$ = BEdge(YAnd, $1, $3); }
  | pexpr '=' pexpr                          { $$ = BEdge(YEqual, $1, $3); }
  | pexpr "<>" pexpr                         { $$ = BEdge(YNEqual, $1, $3); }
  | pexpr '<' pexpr                          { $$ = BEdge(YLT, $1, $3); }
  | pexpr "<=" pexpr                         { $$ = BEdge(YLTE, $1, $3); }
  | pexpr ">=" pexpr                         { $$ = BEdge(YGTE, $1, $3); }
  | pexpr '>' pexpr                          { $$ = BEdge(YGT, $1, $3); }
  | pexpr '*' pexpr                          { $$ = BEdge(YMul, $1, $3); }
  | pexpr '/' pexpr                          { $$ = BEdge(YSlash, $1, $3); }
  | pexpr '%' pexpr                          { $$ = BEdge(YMod, $1, $3); }
  | pexpr "mod" pexpr                        { $$ = BEdge(YMod, $1, $3); }
  | pexpr "div" pexpr                        { $$ = BEdge(YDiv, $1, $3); }
  | pexpr '+' pexpr                          { $$ = BEdge(YSum, $1, $3); }
  | pexpr '-' pexpr                          { $$ = BEdge(YMinus, $1, $3); }
  | "length" pexpr                           { $$ = UEdge(YLength, $2); }
  | pexpr "**" pexpr                         { $$ = BEdge(YPower, $1, $3); }
  | '[' pexpr_or_tuple ']'                   { $$ = UEdge(YStruct, $2); }
  | pexpr '[' pindex_list ']'                { $$ = BEdge(YSelect, $1, $3); }
  | pexpr '^' pexpr                          { $$ = BEdge(YExtend, $1, $3); }
  | pexpr '|' pexpr                          { $$ = BEdge(YPipe, $1, $3); }
  | pexpr '{' pexpr_or_tuple '}'             { $$ = BEdge(YPermut, $1, $3); }
  | '#' '(' ptuple ')'                       { $$ = UEdge(YOnlyOne, UEdge(YRightList, $3)); }
  | '(' pexpr ')'                            { $$ = $2; }
  | '(' ptuple ')'                           { $$ = UEdge(YRightList, $2); }
  ;

pexpr_or_tuple
  : pexpr  { $$ = $1; }
  | ptuple { $$ = $1; }
  ;

pconstant
  : "true"  { $$ = Leaf(YBConst, "true"); }
  | "false" { $$ = Leaf(YBConst, "false"); }
  | INTEGER { $$ = Leaf(YIConst, $1); }
  | REALNUM { $$ = Leaf(YRConst, $1); }
  ;

ptuple
  : pexpr_or_tuple ',' pexpr { $$ = AddList($1, $3); }
  ;

pplacement
  : pcoord                                          { $$ = UEdge(YAbsPlace, $1); }
  | pcoord "from" pleft                             { $$ = BEdge(YRelPlace, $1, $3); }
  | "with" pexpr "then" pplacement "else" pplacement { $$ = TEdge(YWith, $2, $4, $6); }
  ;

%%

static int zzlex() {
  int token = LexGet();
  zzlval.text = lexvalue;
  return token;
}

static void zzerror(const char* message) { LexKorvalError(message); }
