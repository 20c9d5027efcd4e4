;;; Reads Perle netlists form by form, case preserved, and checks them:
;;;   sbcl --script lisp_check.lisp FILE...
;;; In every node definition (de NAME (PARAMS...) [(let (BINDINGS...) CELLS...)]
;;; or CELLS...), no parameter or net is named T or NIL in any case, every
;;; symbol a cell reads is a parameter, a net bound by
;;; the let, or one of __name __clk __x __y; every binding is
;;; (NAME (net (catenate __name "NAME"))); every placement wrapper carries
;;; two integers or __x __y; every function or register cell defines a net
;;; no other cell defines. A board definition (de ROOT () ...) is only read.
;;; Prints one line per fault and exits 1 when there is one.

(defvar *faults* 0)
(defvar *file* "")

(defun fault (fmt &rest args)
  (incf *faults*)
  (format t "~a: ~?~%" *file* fmt args))

(defun sym-name (x) (and (symbolp x) x (symbol-name x)))

(defun name-is (x name) (equal (sym-name x) name))

;; Every symbol read by a form: the head of a list is the function called
;; and is not read; quoted data (external constants) is not read either.
(defun read-symbols (form fn)
  (cond ((null form) nil)
        ((symbolp form) (funcall fn form))
        ((consp form)
         (unless (eq (car form) 'quote)
           (unless (symbolp (car form)) (read-symbols (car form) fn))
           (loop for tail on (cdr form)
                 do (read-symbols (car tail) fn)
                    (unless (listp (cdr tail)) (fault "dotted list ~s" form)))))
        (t nil)))

(defun coordinate-p (x names)
  (or (integerp x) (member (sym-name x) names :test #'equal)))

(defun check-cell (cell bound defined)
  (let ((inner cell))
    ;; The placement wrapper: (place CELL X Y) or (pre-place CELL X Y).
    (when (and (consp cell) (member (sym-name (car cell)) '("place" "pre-place") :test #'equal))
      (unless (and (= (length cell) 4)
                   (or (and (coordinate-p (third cell) '()) (coordinate-p (fourth cell) '()))
                       (and (name-is (third cell) "__x") (name-is (fourth cell) "__y"))))
        (fault "bad placement ~s" cell))
      (setf inner (second cell)))
    (unless (and (consp inner) (symbolp (car inner)))
      (fault "not a cell: ~s" cell)
      (return-from check-cell))
    (when (member (sym-name (car inner)) '("function" "register" "special-register") :test #'equal)
      (let ((out (second inner)))
        (cond ((not (and (symbolp out) out)) (fault "cell without output: ~s" inner))
              ((gethash (symbol-name out) defined) (fault "~a defined twice" (symbol-name out)))
              (t (setf (gethash (symbol-name out) defined) t)))))
    (read-symbols inner
                  (lambda (s)
                    (unless (gethash (symbol-name s) bound)
                      (fault "~a read but not bound in ~s" (symbol-name s) inner))))))

;; A symbol that a reader folding case would take as the constant T or NIL
;; (this reader keeps the case: NIL itself reads as the constant).
(defun constant-name-p (x)
  (or (null x)
      (and (symbolp x) (member (string-upcase (symbol-name x)) '("T" "NIL") :test #'equal))))

(defun binding-p (b)
  "(N (net (catenate __name \"N\")))"
  (and (consp b) (symbolp (car b)) (car b) (not (constant-name-p (car b))) (= (length b) 2)
       (let ((net (second b)))
         (and (consp net) (name-is (first net) "net") (= (length net) 2)
              (let ((cat (second net)))
                (and (consp cat) (= (length cat) 3)
                     (name-is (first cat) "catenate") (name-is (second cat) "__name")
                     (equal (third cat) (symbol-name (car b)))))))))

(defun check-node (form)
  (destructuring-bind (de name params &rest body) form
    (declare (ignore de))
    (unless (and (symbolp name) name) (fault "node without name: ~s" form))
    (when (null params) (return-from check-node))  ; the board definition
    (let ((bound (make-hash-table :test #'equal))
          (defined (make-hash-table :test #'equal)))
      (dolist (p params)
        (if (and (symbolp p) p (not (constant-name-p p)))
            (setf (gethash (symbol-name p) bound) t)
            (fault "bad parameter ~s" p)))
      (dolist (s '("__name" "__clk" "__x" "__y"))
        (unless (gethash s bound) (fault "parameter ~a missing" s)))
      (let ((cells body))
        (when (and (consp (car body)) (name-is (caar body) "let"))
          (dolist (b (second (car body)))
            (let ((n (car b)))
              (unless (binding-p b)
                (fault "bad binding ~s" b))
              (when (and (symbolp n) n) (setf (gethash (symbol-name n) bound) t))))
          (setf cells (cddr (car body)))
          (when (cdr body) (fault "forms after the let: ~s" (cdr body))))
        (dolist (c cells) (check-cell c bound defined))))))

(defun check-file (path)
  (setf *file* path)
  (let ((*readtable* (copy-readtable nil))
        (*read-eval* nil)
        (forms 0))
    (setf (readtable-case *readtable*) :preserve)
    (handler-case
        (with-open-file (s path)
          (loop for form = (read s nil :eof)
                until (eq form :eof)
                do (incf forms)
                   (if (and (consp form) (name-is (car form) "de") (>= (length form) 3))
                       (check-node form)
                       (fault "not a definition: ~s" form))))
      (error (e) (fault "unreadable: ~a" e)))
    (when (zerop forms) (fault "no definition"))))

(dolist (f (cdr sb-ext:*posix-argv*)) (check-file f))
(when (> *faults* 0)
  (format t "~d fault(s)~%" *faults*)
  (sb-ext:exit :code 1))
(format t "ok~%")
