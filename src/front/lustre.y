/* The Lustre grammar: builds the syntax tree under yaccroot.
 *
 * Token numbers are the scanner's (LexicalAnalysis.h). Syntax errors are
 * reported through LexKorvalError and counted; the error rules resume at
 * the next ";" of a constant block, a type block or a body, or at "tel".
 */
%code requires {
#include "AbstractTree_Type.h"
}

%code {
#include <cstring>

#include "LexicalAnalysis.h"

/* The token numbers declared below are the scanner's. */
#define KORVAL_TOKEN(name, code, text) static_assert(name == code && LEX_##name == code, #name);
#include "Tokens.def"
#undef KORVAL_TOKEN

int yylex();
void yyerror(const char* message);

/* The parser stack starts with 200 entries and doubles as the nesting
   grows: only a failure to get the memory for it ends the parse, with the
   error "memory exhausted". 2^28 entries is a bound that the stack's size
   in bytes cannot overflow. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 268435456L

/* e2 -> pre x, the unit of the rewriting of "fby". */
static yaccnode* FbyStep(yaccnode* x, yaccnode* e2) {
  yaccnode* pre = UEdge(YPre, x);
  return BEdge(YArrow, e2, pre);
}

/* fby(e1, n, e2) with n from 1 to 4: n nested steps sharing e1 and e2. */
static yaccnode* Fby(yaccnode* e1, const char* n, yaccnode* e2) {
  static const char* const depths[] = {"1", "2", "3", "4"};
  for (int d = 0; d < 4; d++) {
    if (std::strcmp(n, depths[d]) != 0) continue;
    yaccnode* x = e1;
    for (int i = 0; i <= d; i++) x = FbyStep(x, e2);
    return x;
  }
  yyerror("Scade fby operator is only supported with depth 1");
  return nullptr;
}

/* A declaration name that carries a pragma. */
static yaccnode* Prop(const char* name, const char* pragma) {
  yaccnode* id = Leaf(YIdent, name);
  yaccnode* pr = Leaf(YPragma, pragma);
  return BEdge(YProp, id, pr);
}

/* A call f(args). */
static yaccnode* Call(const char* name, yaccnode* args) {
  yaccnode* f = Leaf(YIdent, name);
  return BEdge(YCall, f, args);
}

/* A parenthesised clock group: (defs) when clock. */
static yaccnode* Clocked(yaccnode* defs, yaccnode* clock) { return BEdge(YClockedVar, defs, clock); }
}

%define api.prefix {yy}

%union {
  const char* text;
  yaccnode* node;
}

%token AND 258 ARROW 259 ASSERT 260 AT 261 BLOC 262
%token <text> BOOL 263
%token CONST 264 CURRENT 265 DIV 266 ELSE 267 FROM 268 FUNCTION 269
%token <text> FALSE 270
%token GTE 271
%token <text> INTEGER 272 IDENT 273
%token IF 274 INSIDE 275
%token <text> INT 276
%token LTE 277 LET 278 LENGTH 279 MOD 280 NEQ 281 NEAR 282 NODE 283 EXTERN 284 UNSAFE 285
%token NOT 286 OR 287 POWER 288
%token <text> PRAGMA 289
%token PRE 290
%token <text> REALNUM 291 REAL 292
%token RETURNS 293 STEP 294 TEL 295 TYPE 296 THEN 297
%token <text> TRUE 298
%token DOTDOT 299 VAR 300 WHEN 301 WITH 302 XOR 303 IMPL 304 EQUA 305 FBY 306 DOTPERCENT 307

/* Loosest first. */
%precedence ELSE
%left '|'
%left ARROW
%right IMPL
%left OR
%left XOR
%left AND
%left '=' NEQ
%left '<' LTE GTE '>'
%precedence NOT
%left '+' '-'
%left '*' '/' '%' MOD DIV
%left POWER
%left WHEN
%precedence UMINUS PRE CURRENT INT REAL LENGTH
%left '^'
%precedence '[' '{' DOTPERCENT

%type <node> decl_list decl const_block const_def_list const_def ident_list
%type <node> type_block type_def_list type_def type base_type compound_type type_list
%type <node> function_decl node_decl node_header function_inputs function_input_list
%type <node> function_input function_outputs function_output_list function_output decl_name
%type <node> inside_clause coord node_or_bloc bloc_decl node_inputs node_input_list node_input
%type <node> var_def var_names clocked_var_def var_def_list node_outputs node_output_list
%type <node> node_output local_list local_def locals body equation_list equation left_side
%type <node> placed_left left_items bracket_left left_item percent_select index_list index
%type <node> step_clause expr expr_or_tuple call constant tuple placement

%start lustre_file

%%

lustre_file
  : %empty             { UEdge(YLusFile, nullptr); }
  | decl_list          { UEdge(YLusFile, $1); }
  ;

decl_list
  : decl
  | decl_list decl     { $$ = AddList($1, $2); }
  ;

decl
  : const_block
  | type_block
  | function_decl
  | node_or_bloc
  ;

const_block
  : CONST const_def_list     { $$ = UEdge(YCteDecl, $2); }
  ;

const_def_list
  : const_def ';'
  | const_def_list const_def ';'   { $$ = AddList($1, $2); }
  | error ';'                      { $$ = nullptr; }
  ;

const_def
  : ident_list ':' IDENT           { $$ = BEdge(YCteExt, $1, Leaf(YIdent, $3)); }
  | ident_list ':' INT             { $$ = BEdge(YCteExt, $1, Leaf(YIdent, "int")); }
  | ident_list ':' REAL            { $$ = BEdge(YCteExt, $1, Leaf(YIdent, "real")); }
  | ident_list ':' BOOL            { $$ = BEdge(YCteExt, $1, Leaf(YIdent, "bool")); }
  | ident_list '=' expr            { $$ = BEdge(YCteDef, $1, $3); }
  | ident_list ':' type '=' expr   { $$ = BEdge(YCteDef, $1, $5); }
  ;

ident_list
  : IDENT                          { $$ = Leaf(YIdent, $1); }
  | ident_list ',' IDENT           { $$ = AddList($1, Leaf(YIdent, $3)); }
  ;

type_block
  : TYPE type_def_list             { $$ = UEdge(YTypeDecl, $2); }
  ;

type_def_list
  : type_def ';'
  | type_def_list type_def ';'     { $$ = AddList($1, $2); }
  | error ';'                      { $$ = nullptr; }
  ;

type_def
  : ident_list                     { $$ = UEdge(YTypeExt, $1); }
  | IDENT '=' type                 { $$ = BEdge(YTypeDef, Leaf(YIdent, $1), $3); }
  ;

type
  : base_type
  | compound_type
  ;

base_type
  : BOOL                           { $$ = Leaf(YPType, "bool"); }
  | INT                            { $$ = Leaf(YPType, "int"); }
  | REAL                           { $$ = Leaf(YPType, "real"); }
  ;

compound_type
  : IDENT                          { $$ = Leaf(YIdent, $1); }
  | type '^' expr                  { $$ = BEdge(YExtend, $1, $3); }
  | '[' type_list ']'              { $$ = UEdge(YStruct, $2); }
  | '{' type_list '}'              { $$ = UEdge(YStruct, $2); }
  ;

type_list
  : type
  | type_list ',' type             { $$ = AddList($1, $3); }
  ;

function_kw
  : FUNCTION
  | EXTERN FUNCTION
  ;

unsafe_kw
  : UNSAFE
  | EXTERN UNSAFE
  ;

function_decl
  : function_kw decl_name function_inputs RETURNS function_outputs inside_clause terminator
      { $$ = QEdge(YFuncDecl, $2, $3, $5, $6); }
  | unsafe_kw FUNCTION IDENT function_inputs RETURNS function_outputs inside_clause terminator
      { $$ = QEdge(YFuncDecl, Prop($3, "ec:Unsafe"), $4, $6, $7); }
  | EXTERN NODE IDENT function_inputs RETURNS function_outputs inside_clause terminator
      { $$ = QEdge(YFuncDecl, Prop($3, "ec:ExternNode"), $4, $6, $7); }
  ;

node_decl
  : NODE node_header locals body terminator   { $$ = TEdge(YNodeDecl, $2, $3, $4); }
  ;

node_header
  : decl_name node_inputs RETURNS node_outputs inside_clause terminator
      { $$ = QEdge(YHeader, $1, $2, $4, $5); }
  ;

function_inputs
  : '(' function_input_list ')'       { $$ = $2; }
  | '(' function_input_list ';' ')'   { $$ = $2; }
  | '(' ')'                           { $$ = nullptr; }
  ;

function_input_list
  : function_input
  | function_input_list ';' function_input   { $$ = AddList($1, $3); }
  ;

function_input
  : var_def
  | CONST var_def                     { $$ = UEdge(YConstVarDef, $2); }
  ;

function_outputs
  : '(' function_output_list ')'      { $$ = $2; }
  | '(' function_output_list ';' ')'  { $$ = $2; }
  | '(' ')'                           { $$ = nullptr; }
  ;

function_output_list
  : function_output
  | function_output_list ';' function_output   { $$ = AddList($1, $3); }
  | CONST var_def                     { $$ = UEdge(YConstVarDef, $2); }
  ;

function_output
  : var_def
  ;

decl_name
  : IDENT                             { $$ = Leaf(YIdent, $1); }
  | IDENT PRAGMA                      { $$ = Prop($1, $2); }
  ;

inside_clause
  : %empty                            { $$ = nullptr; }
  | INSIDE coord                      { $$ = $2; }
  ;

coord
  : '(' index ',' index ')'           { $$ = BEdge(Coord, $2, $4); }
  | '(' ')'                           { $$ = nullptr; }
  ;

node_or_bloc
  : node_decl
  | bloc_decl
  ;

terminator
  : %empty
  | ';'
  | '.'
  | ','
  ;

bloc_decl
  : BLOC node_header locals body terminator   { $$ = TEdge(YBlocDecl, $2, $3, $4); }
  ;

node_inputs
  : '(' node_input_list ')'           { $$ = $2; }
  | '(' node_input_list ';' ')'       { $$ = $2; }
  | '(' ')'                           { $$ = nullptr; }
  ;

node_input_list
  : node_input
  | node_input_list ';' node_input    { $$ = AddList($1, $3); }
  ;

node_input
  : var_def
  | CONST var_def                     { $$ = UEdge(YConstVarDef, $2); }
  | CONST clocked_var_def             { $$ = UEdge(YConstVarDef, $2); }
  | clocked_var_def
  ;

var_def
  : var_names ':' type                { $$ = BEdge(YVarDef, $1, $3); }
  ;

var_names
  : decl_name
  | var_names ',' decl_name           { $$ = AddList($1, $3); }
  ;

clocked_var_def
  : '(' var_def_list ')' WHEN IDENT   { $$ = Clocked($2, Leaf(YIdent, $5)); }
  | var_def WHEN IDENT                { $$ = Clocked($1, Leaf(YIdent, $3)); }
  | '(' var_def_list ')' WHEN TRUE    { $$ = Clocked($2, Leaf(YBConst, "true")); }
  | var_def WHEN TRUE                 { $$ = Clocked($1, Leaf(YBConst, "true")); }
  ;

var_def_list
  : var_def
  | var_def_list ';' var_def          { $$ = AddList($1, $3); }
  ;

node_outputs
  : '(' node_output_list ')'          { $$ = $2; }
  | '(' node_output_list ';' ')'      { $$ = $2; }
  | '(' ')'                           { $$ = nullptr; }
  ;

node_output_list
  : node_output
  | node_output_list ';' node_output  { $$ = AddList($1, $3); }
  ;

node_output
  : var_def
  | clocked_var_def
  | CONST var_def                     { $$ = UEdge(YConstVarDef, $2); }
  | CONST clocked_var_def             { $$ = UEdge(YConstVarDef, $2); }
  ;

local_list
  : local_def
  | local_list ';' local_def          { $$ = AddList($1, $3); }
  ;

local_def
  : var_def
  | CONST var_def                     { $$ = UEdge(YConstVarDef, $2); }
  | clocked_var_def
  ;

locals
  : %empty                            { $$ = nullptr; }
  | local_list ';'                    { $$ = UEdge(YVarDecl, $1); }
  | VAR local_list ';'                { $$ = UEdge(YVarDecl, $2); }
  ;

body
  : LET equa_clause TEL               { $$ = nullptr; }
  | LET equa_clause equation_list TEL { $$ = $3; }
  | error TEL                         { $$ = nullptr; }
  ;

equa_clause
  : %empty
  | EQUA IDENT '[' ',' ']'
  ;

equation_list
  : equation
  | equation_list equation            { $$ = AddList($1, $2); }
  ;

equation
  : ASSERT expr ';'                   { $$ = UEdge(YAssert, $2); }
  | left_side '=' expr ';'            { $$ = BEdge(YEquation, $1, $3); }
  | placed_left AT placement ';'      { $$ = BEdge(YPlaceEquation, $1, $3); }
  | placed_left NEAR coord ';'        { $$ = BEdge(YPrePlaceEquation, $1, $3); }
  | error ';'                         { $$ = nullptr; }
  ;

left_side
  : left_items                        { $$ = UEdge(YLeftList, $1); }
  | '(' left_items ')'                { $$ = UEdge(YLeftList, $2); }
  | '(' left_items ',' ')'            { $$ = UEdge(YLeftList, $2); }
  | '(' ')'                           { $$ = nullptr; }
  ;

placed_left
  : left_item
  | bracket_left
  ;

left_items
  : left_item
  | bracket_left
  | left_items ',' left_item          { $$ = AddList($1, $3); }
  ;

bracket_left
  : '[' left_items ']'                { $$ = UEdge(YStruct, $2); }
  | '[' left_items ',' ']'            { $$ = UEdge(YStruct, $2); }
  ;

left_item
  : IDENT                             { $$ = Leaf(YIdent, $1); }
  | left_item '[' index_list ']'      { $$ = BEdge(YSelect, $1, $3); }
  | left_item percent_select          { $$ = BEdge(YSelect, $1, $2); }
  ;

percent_select
  : DOTPERCENT INTEGER                { $$ = Leaf(YIConst, $2); }
  ;

index_list
  : index
  | index_list ',' index              { $$ = AddList($1, $3); }
  ;

index
  : expr
  | expr DOTDOT expr step_clause      { $$ = TEdge(YEnum, $1, $3, $4); }
  ;

step_clause
  : %empty                            { $$ = nullptr; }
  | STEP expr                         { $$ = $2; }
  ;

expr
  : constant
  | IDENT                             { $$ = Leaf(YIdent, $1); }
  | NOT expr                          { $$ = UEdge(YNot, $2); }
  | '-' expr %prec UMINUS             { $$ = UEdge(YUMinus, $2); }
  | PRE expr                          { $$ = UEdge(YPre, $2); }
  | CURRENT expr                      { $$ = UEdge(YCurrent, $2); }
  | INT expr                          { $$ = UEdge(YInt, $2); }
  | REAL expr                         { $$ = UEdge(YReel, $2); }
  | expr ARROW expr                   { $$ = BEdge(YArrow, $1, $3); }
  | expr WHEN expr                    { $$ = BEdge(YWhen, $1, $3); }
  | IF expr THEN expr ELSE expr       { $$ = TEdge(YCond, $2, $4, $6); }
  | WITH expr THEN expr ELSE expr     { $$ = TEdge(YWith, $2, $4, $6); }
  | expr XOR expr                     { $$ = BEdge(YXor, $1, $3); }
  | expr IMPL expr                    { $$ = BEdge(YImp, $1, $3); }
  | expr OR expr                      { $$ = BEdge(YOr, $1, $3); }
  | expr AND expr                     { $$ = BEdge(YAnd, $1, $3); }
  | expr '=' expr                     { $$ = BEdge(YEqual, $1, $3); }
  | expr NEQ expr                     { $$ = BEdge(YNEqual, $1, $3); }
  | expr '<' expr                     { $$ = BEdge(YLT, $1, $3); }
  | expr LTE expr                     { $$ = BEdge(YLTE, $1, $3); }
  | expr GTE expr                     { $$ = BEdge(YGTE, $1, $3); }
  | expr '>' expr                     { $$ = BEdge(YGT, $1, $3); }
  | expr '*' expr                     { $$ = BEdge(YMul, $1, $3); }
  | expr '/' expr                     { $$ = BEdge(YSlash, $1, $3); }
  | expr '%' expr                     { $$ = BEdge(YMod, $1, $3); }
  | expr MOD expr                     { $$ = BEdge(YMod, $1, $3); }
  | expr DIV expr                     { $$ = BEdge(YDiv, $1, $3); }
  | expr '+' expr                     { $$ = BEdge(YSum, $1, $3); }
  | expr '-' expr                     { $$ = BEdge(YMinus, $1, $3); }
  | LENGTH expr                       { $$ = UEdge(YLength, $2); }
  | expr POWER expr                   { $$ = BEdge(YPower, $1, $3); }
  | FBY '(' expr ',' INTEGER ',' expr ')'   { $$ = Fby($3, $5, $7); }
  | call
  | '[' expr_or_tuple ']'             { $$ = UEdge(YStruct, $2); }
  | '{' expr_or_tuple '}'             { $$ = UEdge(YStruct, $2); }
  | expr '[' index_list ']'           { $$ = BEdge(YSelect, $1, $3); }
  | expr percent_select               { $$ = BEdge(YSelect, $1, $2); }
  | expr '^' expr                     { $$ = BEdge(YExtend, $1, $3); }
  | expr '|' expr                     { $$ = BEdge(YPipe, $1, $3); }
  | expr '{' expr_or_tuple '}'        { $$ = BEdge(YPermut, $1, $3); }
  | '#' '(' expr_or_tuple ')'         { $$ = UEdge(YOnlyOne, UEdge(YRightList, $3)); }
  | '&' '(' expr_or_tuple ')'         { $$ = UEdge(YExactOne, UEdge(YRightList, $3)); }
  | '(' expr ')'                      { $$ = $2; }
  | '(' tuple ')'                     { $$ = UEdge(YRightList, $2); }
  ;

expr_or_tuple
  : expr
  | tuple
  ;

call
  : IDENT '(' expr_or_tuple ')'       { yaccnode* f = Leaf(YIdent, $1); $$ = BEdge(YCall, f, UEdge(YRightList, $3)); }
  | IDENT '(' ')'                     { $$ = Call($1, nullptr); }
  | IDENT '(' '(' ')' WHEN expr ')'   { yaccnode* f = Leaf(YIdent, $1); $$ = BEdge(YCall, f, BEdge(YWhen, nullptr, $6)); }
  ;

constant
  : TRUE                              { $$ = Leaf(YBConst, "true"); }
  | FALSE                             { $$ = Leaf(YBConst, "false"); }
  | INTEGER                           { $$ = Leaf(YIConst, $1); }
  | REALNUM                           { $$ = Leaf(YRConst, $1); }
  ;

tuple
  : expr_or_tuple ',' expr            { $$ = AddList($1, $3); }
  ;

placement
  : coord                             { $$ = UEdge(YAbsPlace, $1); }
  | coord FROM placed_left            { $$ = BEdge(YRelPlace, $1, $3); }
  | WITH expr THEN placement ELSE placement   { $$ = TEdge(YWith, $2, $4, $6); }
  ;

%%

int yylex() {
  int token = LexGet();
  yylval.text = lexvalue;
  return token;
}

void yyerror(const char* message) { LexKorvalError(message); }
