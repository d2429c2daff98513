;;; eglot_check.el --- Emacs's eglot against tivaloren-lsp  -*- lexical-binding: t -*-
;; Diagnostics on open (through flymake), hover and go to definition across a COPY. Run by CTest as
;;   emacs --batch -Q -l eglot_check.el
;; with TIVALOREN_LSP (the server) and TIVALOREN_LSP_WORK (a folder it may fill) in the environment.
(require 'package)
;; Debian installs eglot (elpa-eglot) and what it needs here; -Q skips the site start-up that adds it.
(add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
(package-initialize)
(require 'eglot)

(defun check (condition message &rest arguments)
  (unless condition
    (princ (concat "eglot_check: " (apply #'format message arguments) "\n") #'external-debugging-output)
    (kill-emacs 1)))

(define-derived-mode tivaloren-asm-mode prog-mode "TMS9900")

(let* ((server (getenv "TIVALOREN_LSP"))
       (work (file-name-as-directory (getenv "TIVALOREN_LSP_WORK")))
       (main (concat work "main.asm")))
  (check (and server work) "TIVALOREN_LSP and TIVALOREN_LSP_WORK must be set")
  (make-directory work t)
  ;; The folder is its own project, even inside a checkout.
  (setq project-find-functions (list (lambda (_directory) (cons 'transient work))))
  (with-temp-file (concat work "defs.asm") (insert "PORT   EQU  >8C00\nSEND   MOVB R1,@PORT\n       RT\n"))
  (with-temp-file main
    (insert "       COPY 'defs.asm'\nSTART  LI   R1,>4100\n       BL   @SEND\n       JMP  NOWHERE\n"))
  (find-file main)
  (tivaloren-asm-mode)
  (setq eglot-server-programs (list (list 'tivaloren-asm-mode server)))
  (eglot (list 'tivaloren-asm-mode) (cons 'transient work) 'eglot-lsp-server (list server) "tms9900")
  (let ((server-object (eglot-current-server)))
    (check server-object "eglot did not connect")
    ;; Diagnostics arrive through flymake.
    (let ((deadline (+ (float-time) 15)))
      (while (and (null (flymake-diagnostics)) (< (float-time) deadline))
        (accept-process-output nil 0.1)))
    (let ((found (flymake-diagnostics)))
      (check (= (length found) 1) "diagnostics: %S" found)
      (check (string-match-p "NOWHERE" (flymake-diagnostic-text (car found))) "diagnostic: %S"
             (flymake-diagnostic-text (car found)))
      (check (= (line-number-at-pos (flymake-diagnostic-beg (car found))) 4) "diagnostic not on line 4"))
    ;; On SEND in "BL @SEND".
    (goto-char (point-min))
    (forward-line 2)
    (forward-char 14)
    (let* ((position (eglot--TextDocumentPositionParams))
           (hover (jsonrpc-request server-object :textDocument/hover position))
           (text (plist-get (plist-get hover :contents) :value))
           (target (jsonrpc-request server-object :textDocument/definition position)))
      (check (and text (string-match-p "SEND = >4000" text) (string-match-p "defs.asm:2" text)) "hover: %S" hover)
      (when (vectorp target) (setq target (aref target 0)))
      (check (and (string-suffix-p "/defs.asm" (plist-get target :uri))
                  (= (plist-get (plist-get (plist-get target :range) :start) :line) 1))
             "definition: %S" target))
    (eglot-shutdown server-object))
  (kill-emacs 0))
