-- Neovim's own LSP client (headless, no user configuration) against tivaloren-lsp: diagnostics on
-- open and on unsaved changes (the main file's and a COPY'd file's), hover and go to definition
-- across the COPY. Run by CTest as
--   nvim --headless -n -u NONE -i NONE -c 'luafile neovim_check.lua'
-- with TIVALOREN_LSP (the server) and TIVALOREN_LSP_WORK (a folder it may fill) in the environment.
local function check(condition, message)
  if not condition then error(message, 2) end
end

local function write(path, text)
  local file = assert(io.open(path, 'w'))
  file:write(text)
  file:close()
end

local function run()
  local server = assert(os.getenv('TIVALOREN_LSP'), 'TIVALOREN_LSP is not set')
  local work = assert(os.getenv('TIVALOREN_LSP_WORK'), 'TIVALOREN_LSP_WORK is not set')
  vim.fn.mkdir(work, 'p')
  write(work .. '/defs.asm', 'PORT   EQU  >8C00\nSEND   MOVB R1,@PORT\n       RT\n')
  write(work .. '/main.asm',
    "       COPY 'defs.asm'\nSTART  LI   R1,>4100\n       BL   @SEND\n       JMP  NOWHERE\n")

  local client = vim.lsp.start_client({ cmd = { server }, root_dir = work, name = 'tivaloren' })
  check(client, 'the client did not start')
  vim.cmd('edit ' .. work .. '/main.asm')
  local main = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(main, client)

  -- Waits for the buffer's diagnostics to be wanted in number, the first holding text when given.
  local function diagnostics_become(buffer, wanted, what, text)
    local function arrived()
      local found = vim.diagnostic.get(buffer)
      return #found == wanted and (text == nil or found[1].message:find(text, 1, true) ~= nil)
    end
    check(vim.wait(15000, arrived, 50), what .. ': ' .. vim.inspect(vim.diagnostic.get(buffer)))
    return vim.diagnostic.get(buffer)
  end

  local found = diagnostics_become(main, 1, 'on open', 'NOWHERE')
  check(found[1].lnum == 3 and found[1].col == 12, 'the diagnostic is not at NOWHERE: ' .. vim.inspect(found[1]))

  local function ask(method, line, column)
    vim.api.nvim_win_set_cursor(0, { line, column })
    local answers = vim.lsp.buf_request_sync(main, method, vim.lsp.util.make_position_params(), 10000)
    check(answers and answers[client], method .. ' got no answer')
    check(answers[client].err == nil, method .. ' failed: ' .. vim.inspect(answers[client].err))
    return answers[client].result
  end

  -- On SEND in "BL @SEND": it is defined in the COPY'd file.
  local hover = ask('textDocument/hover', 3, 14)
  check(hover and hover.contents.value:find('SEND = >4000', 1, true), 'hover: ' .. vim.inspect(hover))
  check(hover.contents.value:find('defs.asm:2', 1, true), 'hover without the defining place: ' .. vim.inspect(hover))
  local target = ask('textDocument/definition', 3, 14)
  if target and target[1] then target = target[1] end
  check(target and vim.uri_to_fname(target.uri) == work .. '/defs.asm' and target.range.start.line == 1,
    'definition: ' .. vim.inspect(target))
  local mnemonic = ask('textDocument/hover', 3, 8)
  check(mnemonic and mnemonic.contents.value:find('BL src', 1, true), 'mnemonic hover: ' .. vim.inspect(mnemonic))

  -- An unsaved change to the main file, then to the COPY'd file in a buffer of its own.
  vim.api.nvim_buf_set_lines(main, 3, 4, false, { '       B    @LATER' })
  diagnostics_become(main, 1, 'after the change', 'LATER')
  vim.cmd('edit ' .. work .. '/defs.asm')
  local defs = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(defs, client)
  vim.api.nvim_buf_set_lines(defs, 0, 0, false, { 'LATER  EQU  >6000' })
  diagnostics_become(main, 0, 'after defining LATER in the unsaved defs.asm')
  local on_disk = assert(io.open(work .. '/defs.asm')):read('*a')
  check(not on_disk:find('LATER', 1, true), 'defs.asm was written: ' .. on_disk)
  vim.cmd('buffer ' .. main)
end

local ok, problem = pcall(run)
if ok then
  vim.cmd('qa!')
else
  io.stderr:write('neovim_check: ' .. tostring(problem) .. '\n')
  vim.cmd('cq!')
end
