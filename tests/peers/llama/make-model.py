#!/usr/bin/env python3
"""Writes a tiny llama model with random weights to the given path: one
layer, 32 wide, a vocabulary of about 500 made-up word pieces (with the single
letters and JSON marks a grammar needs to spell any key) and the 256 bytes, and a chat template
in the ChatML form that passes tools on and has the model call them in
<tool_call> tags. It writes nonsense, quickly, which is all the peer test
asks of it."""
import random
import sys

import numpy as np
import gguf

TEMPLATE = """{%- if tools %}<|im_start|>system
{% if messages[0].role == 'system' %}{{ messages[0].content }}
{% endif %}# Tools
<tools>{% for tool in tools %}
{{ tool | tojson }}{% endfor %}
</tools>
For each function call, return a json object within <tool_call></tool_call> XML tags.<|im_end|>
{%- elif messages[0].role == 'system' %}<|im_start|>system
{{ messages[0].content }}<|im_end|>
{%- endif %}
{%- for message in messages %}{%- if message.role != 'system' %}
<|im_start|>{{ message.role }}
{% if message.content %}{{ message.content }}{% endif %}
{%- if message.tool_calls %}{% for call in message.tool_calls %}<tool_call>
{{ call.function | tojson }}
</tool_call>{% endfor %}{% endif %}<|im_end|>
{%- endif %}{%- endfor %}
{%- if add_generation_prompt %}
<|im_start|>assistant
{% endif %}"""


def vocabulary(rng):
    pieces = ["<unk>", "<s>", "</s>", "<|im_start|>", "<|im_end|>"]
    # The template's marks are pieces of text the grammar of a structured
    # answer can match, as the server has it match the reply's opening.
    types = [gguf.TokenType.UNKNOWN, gguf.TokenType.CONTROL, gguf.TokenType.CONTROL, gguf.TokenType.USER_DEFINED,
             gguf.TokenType.USER_DEFINED]
    letters = "abcdefghijklmnopqrstuvwxyz"
    marks = ["\u2581", "{", "}", ":", ",", '"', "[", "]", "\u2581\"", '{"', '":', '",', '"}', "\n", ".", "0", "1",
             "2", "_"]
    words = set()
    while len(words) < 400:
        words.add("".join(rng.choice(letters) for _ in range(rng.randint(2, 6))))
    words = sorted(words)
    normal = list(letters) + ["\u2581" + c for c in letters] + marks + ["\u2581" + w for w in words] \
        + [w + '"' for w in words[:40]]
    for piece in normal:
        if piece not in pieces:
            pieces.append(piece)
            types.append(gguf.TokenType.NORMAL)
    # Every byte, for the text no piece spells (llama.cpp's tokenizer needs
    # them).
    for byte in range(256):
        pieces.append(f"<0x{byte:02X}>")
        types.append(gguf.TokenType.BYTE)
    scores = [0.0] * 5 + [-float(i) for i in range(len(pieces) - 5)]
    return pieces, scores, types


def main(path):
    rng = random.Random(7)
    np.random.seed(7)
    pieces, scores, types = vocabulary(rng)
    n_vocab, n_embd, n_ff, n_head = len(pieces), 32, 64, 2

    w = gguf.GGUFWriter(path, "llama")
    w.add_name("quorlane-peer-test")
    w.add_context_length(16384)
    w.add_embedding_length(n_embd)
    w.add_block_count(1)
    w.add_feed_forward_length(n_ff)
    w.add_head_count(n_head)
    w.add_head_count_kv(n_head)
    w.add_layer_norm_rms_eps(1e-5)
    w.add_rope_dimension_count(n_embd // n_head)
    w.add_vocab_size(n_vocab)
    w.add_file_type(gguf.LlamaFileType.ALL_F32)
    w.add_tokenizer_model("llama")
    w.add_token_list(pieces)
    w.add_token_scores(scores)
    w.add_token_types(types)
    w.add_unk_token_id(0)
    w.add_bos_token_id(1)
    w.add_eos_token_id(4)  # <|im_end|>, as ChatML models end a turn
    w.add_add_bos_token(False)
    w.add_chat_template(TEMPLATE)

    def tensor(name, *shape, scale=0.5):
        w.add_tensor(name, (np.random.randn(*shape) * scale).astype(np.float32))

    tensor("token_embd.weight", n_vocab, n_embd)
    w.add_tensor("output_norm.weight", np.ones(n_embd, dtype=np.float32))
    tensor("output.weight", n_vocab, n_embd)
    w.add_tensor("blk.0.attn_norm.weight", np.ones(n_embd, dtype=np.float32))
    for part in ("q", "k", "v", "output"):
        tensor(f"blk.0.attn_{part}.weight", n_embd, n_embd, scale=0.1)
    w.add_tensor("blk.0.ffn_norm.weight", np.ones(n_embd, dtype=np.float32))
    tensor("blk.0.ffn_gate.weight", n_ff, n_embd, scale=0.1)
    tensor("blk.0.ffn_up.weight", n_ff, n_embd, scale=0.1)
    tensor("blk.0.ffn_down.weight", n_embd, n_ff, scale=0.1)

    w.write_header_to_file()
    w.write_kv_data_to_file()
    w.write_tensors_to_file()
    w.close()


if __name__ == "__main__":
    main(sys.argv[1])
