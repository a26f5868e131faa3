// wzstdel: being written
